// AdEventController: ad hooks for a scene object. When the component is enabled it
// raises `onEnable`, when disabled `onDisable` (editor-bound event lists), and it offers
// banner operations to bind to them: `Show_MrectBanner_BottomLeft()` /
// `Hide_MrectBanner_BottomLeft()` show / hide banner slot 2 through the ads facade (if
// one exists) and write their own name to the log; the six simple-banner operations
// only write their own names and change no ad.
//
// The two event lists carry the names of the component's lifecycle callbacks, so the
// callbacks are overridden one level up, in `AdEventHooks`.
//
// Scene contract: fields "onEnable", "onDisable" (event lists); bindable ops: the eight
// banner operations.
#pragma once

#include "platform/core/Binding.h"
#include "platform/core/Component.h"

namespace rc {
template <class T> class TypeBuilder;
}

/// Forwards the enable and disable callbacks to the hooks of AdEventController.
class AdEventHooks : public rc::Component {
  public:
    void onEnable() final { raiseEnabled(); }
    void onDisable() final { raiseDisabled(); }

  protected:
    virtual void raiseEnabled() = 0;
    virtual void raiseDisabled() = 0;
};

class AdEventController : public AdEventHooks {
  public:
    rc::EventList onEnable;
    rc::EventList onDisable;

    void Show_MrectBanner_BottomLeft();
    void Hide_MrectBanner_BottomLeft();
    void Show_SimpleBanner_Top();
    void Show_SimpleBanner_TopRight();
    void Show_SimpleBanner_TopLeft();
    void Hide_SimpleBanner_Top();
    void Hide_SimpleBanner_TopRight();
    void Hide_SimpleBanner_TopLeft();

    static void describe(rc::TypeBuilder<AdEventController>& t);

  private:
    void raiseEnabled() override;
    void raiseDisabled() override;
};
