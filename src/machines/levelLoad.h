// levelLoad: the object sets of the loader level that appear as each load is
// tipped into the dumper trolley, and the dropping of a dumper's load.
//
// - first run: becomes `levelLoad::instance` (always, replacing an earlier one).
// - `load1()` .. `load8()`: activate every object of `load1st` .. `load8th`, in
//   order. Sets 1 and 2 belong to the first load, 3 and 4 to the second, and so on.
// - `objectsOnOffindumper()`: for each index of `dumperObjects`, that object is
//   switched off and the object of `dropObjects` at the same index switched on.
// - `dropedableObjects()`: starts the routine `dropeddelay`: for each index i of
//   `dumperObjects`, wait `delay` game seconds, start a move of `dropObjects[i]`
//   to the world position of `dropedObjects[i]` over `delay` seconds (default
//   easing), switch `dropedObjects[i]` on and `dropObjects[i]` off, then run
//   `onDropping` with the share of the load dropped so far, in percent (each
//   index counts, a skipped one too). After the last index `onDropped` runs once.
// An index that `dropObjects` or `dropedObjects` do not have is skipped with a
// logged error. `loadingRoadParts` and `dumperPosition` are scene data only.
//
// Scene contract (fields): "load1st" .. "load8th", "loadingRoadParts",
// "dumperObjects", "dropObjects", "dropedObjects" (arrays of objects),
// "dumperPosition" (object), "delay" (float, seconds), "onDropping",
// "onDropped" (event lists, optional). Bindable ops: "load1" ..
// "load8", "objectsOnOffindumper", "dropedableObjects".
#pragma once

#include "platform/core/Binding.h"
#include "platform/core/Component.h"
#include "platform/core/Handle.h"

#include <vector>

namespace rc {
class Object;
template <class T> class TypeBuilder;
} // namespace rc

class levelLoad : public rc::Component {
  public:
    using ObjectList = std::vector<rc::Handle<rc::Object>>;

    static rc::Handle<levelLoad> instance;

    ObjectList load1st;
    ObjectList load2nd;
    ObjectList load3rd;
    ObjectList load4th;
    ObjectList load5th;
    ObjectList load6th;
    ObjectList load7th;
    ObjectList load8th;
    ObjectList loadingRoadParts;
    rc::Handle<rc::Object> dumperPosition;
    ObjectList dumperObjects;
    ObjectList dropObjects;
    ObjectList dropedObjects;
    float delay = 0.0f;
    rc::EventList onDropping;
    rc::EventList onDropped;

    void onFirstRun() override;

    void load1();
    void load2();
    void load3();
    void load4();
    void load5();
    void load6();
    void load7();
    void load8();
    void objectsOnOffindumper();
    void dropedableObjects();

    static void describe(rc::TypeBuilder<levelLoad>& t);

  private:
    rc::Routine dropeddelay();
    void activateAll(const ObjectList& set, const char* field);
    /// The object at `index` of `list`, or nullptr with a logged error naming `field`.
    rc::Object* entry(const ObjectList& list, size_t index, const char* field) const;
};
