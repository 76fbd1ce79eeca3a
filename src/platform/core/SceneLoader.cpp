/*
 * Builds live objects from scene JSON in two passes. The first walks the entries recursively: an
 * entry with an include is merged with its piece through a View, then objects, components and
 * fields are created in place, and ids are registered under the scope of their inclusion.
 * Reference fields cannot be resolved yet, so their readers queue a closure through the load
 * context; the second pass runs that queue once the ids are known. The first failure stops the
 * load and comes back as a Status that names file, object path, field and JSON pointer; objects
 * built before it stay under the holder.
 */
#include "platform/core/SceneLoader.h"

#include "platform/core/Component.h"
#include "platform/core/ContentPath.h"
#include "platform/core/JsonText.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/ParsedFiles.h"
#include "platform/core/Scene.h"
#include "platform/core/TypeBuilder.h"
#include "platform/core/TypeRegistry.h"

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

using nlohmann::json;
namespace fs = std::filesystem;

namespace rc {

namespace {

Status parseJson(std::string_view text, json& out) {
    return parseJsonText(text, out);
}

// One segment of a JSON pointer ("~" and "/" escaped).
std::string pointerSegment(std::string_view key) {
    // Escaping goes character by character, so a "~" that was just written is not escaped again:
    // the key "a/b~c" becomes "/a~1b~0c".
    std::string out = "/";
    for (const char ch : key) {
        if (ch == '~') {
            out += "~0";
        } else if (ch == '/') {
            out += "~1";
        } else {
            out += ch;
        }
    }
    return out;
}

// The full set of keys an object entry may have. buildPlain refuses other names, so a misspelt key
// fails the load instead of being ignored.
const std::vector<std::string> kObjectKeys = {"name",     "id",       "tag",      "active",
                                              "position", "rotation", "scale",    "components",
                                              "children", "include",  "overrides"};

// Serves one document. The file, path, field and pointer members form a cursor that follows the
// walk and feeds error messages, while scope_ decides where ids are registered and looked up.
// Resolvers given out capture this object, so they must not be called after it is gone. It holds
// references to the registry, scene and parsed files, which must outlive it.
class Loader final : public LoadContext {
  public:
    Loader(const TypeRegistry& reg, std::filesystem::path contentDir, Scene& scene, ParsedFiles& parsed)
        : reg_(reg), contentDir_(std::move(contentDir)), scene_(scene), parsed_(parsed) {}

    Status loadTop(const json& doc, const std::string& file, Object& holder) {
        file_ = file;
        if (!doc.is_object()) return fail("", "a scene file must be a JSON object");
        // A top-level "name" is accepted, but its value is not used here.
        for (auto& [k, v] : doc.items())
            if (k != "objects" && k != "name") return fail("", "unknown key \"" + k + "\"");
        auto it = doc.find("objects");
        if (it == doc.end() || !it->is_array()) return fail("", "expected \"objects\": [ ... ]");
        for (size_t i = 0; i < it->size(); ++i) {
            // Set outright for each root entry, giving for example "/objects/2"; deeper levels
            // append to it and cut it back.
            pointer_ = "/objects/" + std::to_string(i);
            if (Status s = buildObject((*it)[i], nullptr, &holder, 0); !s) return s;
        }
        // Second pass. By now ids from the whole document are registered, so a reference may point
        // to an object written after it. The cursor saved at defer time is put back first, so a
        // failure names the place where the reference was written, not where the walk ended.
        for (size_t i = 0; i < deferred_.size(); ++i) {
            auto& d = deferred_[i];
            file_ = d.file;
            path_ = d.path;
            field_ = d.field;
            pointer_ = d.pointer;
            if (Status s = d.fn(); !s) return fail(field_, s.error);
        }
        return {};
    }

    // --- LoadContext
    void defer(std::function<Status()> fn) override {
        // Stores the cursor as it is now, because the walk will have moved on when the closure
        // runs.
        deferred_.push_back({std::move(fn), file_, path_, field_, pointer_});
    }

    Status resolve(const std::string& id, RefTarget& out) const override {
        return resolveIn(scope_, id, out);
    }

    std::function<Status(const std::string&, RefTarget&)> scopedResolver() const override {
        // The scope is captured by value: a deferred reference has to be looked up from the
        // inclusion it was written in, and scope_ holds something else by then.
        std::string scope = scope_;
        return [this, scope](const std::string& id, RefTarget& out) { return resolveIn(scope, id, out); };
    }

    std::string location(std::string_view field) const override {
        // Gives, for example, "level.json: Root/Door: Mover.speed". Before an object is entered
        // the path is empty and shows as "(top)".
        std::string s = file_ + ": " + (path_.empty() ? std::string("(top)") : path_);
        if (!field.empty()) s += ": " + std::string(field);
        return s;
    }

    const TypeRegistry& registry() const override { return reg_; }

  private:
    struct Deferred {
        std::function<Status()> fn;
        std::string file, path, field, pointer;
    };

    // "file: Object/Path: field: what (at /json/pointer)", on one line.
    Status fail(std::string_view field, const std::string& message) const {
        return Status::failure(location(field) + ": " + message +
                               (pointer_.empty() ? "" : " (at " + pointer_ + ")"));
    }

    // Appends a segment to the JSON pointer for the life of the guard.
    struct PointerScope {
        std::string& pointer;
        size_t saved;
        // Remembers the length, not the text, so guards on the same string must end in reverse
        // order. "/objects/0" has length 10; after "/children/2" is appended, the destructor cuts
        // the string back to those 10 characters. Code inside the guard must not shorten the
        // string below that length.
        PointerScope(std::string& p, const std::string& segment) : pointer(p), saved(p.size()) {
            p += segment;
        }
        ~PointerScope() { pointer.resize(saved); }
        PointerScope(const PointerScope&) = delete;
        PointerScope& operator=(const PointerScope&) = delete;
    };

    Status resolveIn(const std::string& scope, const std::string& id, RefTarget& out) const {
        // Searches from the innermost scope outwards, the nearest match winning. With scope "a/b"
        // and id "x" it tries "a/b/x", then "a/x", then "x". An id may contain slashes itself, so
        // outer content can reach into an inclusion with "door/hinge". On failure the target is
        // left untouched.
        std::string s = scope;
        while (true) {
            auto it = ids_.find(s.empty() ? id : s + "/" + id);
            if (it != ids_.end()) {
                out = it->second;
                return {};
            }
            if (s.empty()) break;
            const size_t slash = s.rfind('/');
            s = slash == std::string::npos ? std::string() : s.substr(0, slash);
        }
        return Status::failure("no object or component with id \"" + id + "\"");
    }

    Status registerId(const std::string& id, RefTarget t) {
        // Uses the current scope_, so the caller must set it first. The same id may occur in two
        // inclusions, as their keys differ; within one scope the first registration stays and the
        // second is an error.
        const std::string key = scope_.empty() ? id : scope_ + "/" + id;
        if (!ids_.emplace(key, t).second) return fail("id", "duplicate id \"" + id + "\"");
        return {};
    }

    // Components are written one at a time, so a failure at [2] leaves the first two changed.
    // Callers give up on an error and do not use the value.
    static Status readVec3(const json& j, glm::vec3& out) {
        if (!j.is_array() || j.size() != 3) return Status::failure("expected [x, y, z], got " + briefJson(j));
        for (size_t i = 0; i < 3; ++i) {
            if (!j[i].is_number()) return Status::failure("expected [x, y, z], got " + briefJson(j));
            if (Status s = readJsonFloat(j[i], out[int(i)]); !s)
                return Status::failure("[" + std::to_string(i) + "]: " + s.error);
        }
        return {};
    }

    /// An object entry as it is built: its own JSON plus what inclusions lay over it. Pieces
    /// are parsed once per load and shared by every inclusion; nothing is copied.
    struct View {
        // The pointers lead into parsed documents, which must stay unchanged and in memory during
        // the load. Their addresses also serve as keys in the two maps below, so an entry is known
        // by where it sits in the document and equal-looking siblings stay apart.
        const json* self = nullptr;
        std::vector<const json*> over;         ///< key replacements, the later wins
        std::vector<const json*> moreChildren; ///< arrays added after the entry's own children
        std::vector<const json*> moreComponents;
        std::map<const json*, View> kids;                       ///< overlays of child entries
        std::map<const json*, std::vector<const json*>> fields; ///< field overrides per component entry

        /// The value of a plain key ("name", "active", "position", ...), or nullptr.
        const json* get(const char* key) const {
            // Searches the layers from last to first, then the entry itself. A key that is present
            // with a null value counts as found: it hides the lower layers and then meets the
            // caller's type check.
            for (auto it = over.rbegin(); it != over.rend(); ++it)
                if (auto f = (*it)->find(key); f != (*it)->end()) return &*f;
            auto f = self->find(key);
            return f == self->end() ? nullptr : &*f;
        }
    };

    static bool layeredKey(const std::string& k) {
        // These keys are merged or consumed before buildPlain runs, so it lets them pass in an
        // upper layer instead of treating them as replacements.
        return k == "include" || k == "overrides" || k == "children" || k == "components";
    }

    /// The entries of an array key: the entry's own, then the added ones.
    Status entries(const View& v, const char* key, std::vector<const json*>& out) {
        // The caller's vector is reused between calls, so old entries go first. A missing key
        // yields no entries and is not an error.
        out.clear();
        if (auto f = v.self->find(key); f != v.self->end()) {
            if (!f->is_array()) return fail(key, "expected an array");
            for (const json& e : *f)
                out.push_back(&e);
        }
        // The added arrays need no type check, since buildInclude verified each one before storing
        // it.
        for (const json* more : std::string_view(key) == "children" ? v.moreChildren : v.moreComponents)
            for (const json& e : *more)
                out.push_back(&e);
        return {};
    }

    /// Lays an inclusion's overrides over the piece's root view, resolving each path once.
    Status applyOverrides(View& root, const json& overrides) {
        if (!overrides.is_object()) return fail("overrides", "expected an object of paths");
        std::vector<const json*> list;
        for (auto& [p, ov] : overrides.items()) {
            // Walks down from the piece's root one name at a time. For "Body/Wheel" it looks for
            // "Body" among the root's children, then "Wheel" among that child's. An empty path
            // skips the loop and addresses the root itself.
            View* target = &root;
            std::string_view rest = p;
            while (!rest.empty()) {
                const size_t slash = rest.find('/');
                const std::string_view part = rest.substr(0, slash);
                rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
                if (Status s = entries(*target, "children", list); !s) return s;
                View* next = nullptr;
                for (const json* c : list) {
                    if (!c->is_object()) continue;
                    // Makes or reuses the overlay of the entry under test; one left without
                    // overrides builds just like the plain entry. Being a map node, it keeps its
                    // address while others are added, so target stays valid.
                    View& kid = target->kids.try_emplace(c).first->second;
                    kid.self = c;
                    // The name is read through the overlay, so a rename laid on earlier counts. A
                    // child that is itself an inclusion has to show its name in its own entry or
                    // overlay, because its piece is not opened here. Among equal names the first
                    // child wins.
                    const json* name = kid.get("name");
                    if (name && name->is_string() && name->get_ref<const std::string&>() == part) {
                        next = &kid;
                        break;
                    }
                }
                if (!next) return fail("overrides", "no object \"" + p + "\" in the piece");
                target = next;
            }
            if (!ov.is_object()) return fail("overrides", "override of \"" + p + "\" must be an object");
            for (auto& [k, v] : ov.items()) {
                if (k == "components") {
                    if (!v.is_object())
                        return fail("overrides", "\"components\" override must map types to fields");
                    if (Status s = entries(*target, "components", list); !s) return s;
                    for (auto& [type, fields] : v.items()) {
                        // Picks the first component of that type, counting those added by the
                        // inclusion; later ones of the same type cannot be addressed this way.
                        const json* found = nullptr;
                        for (const json* c : list)
                            if (c->is_object()) {
                                auto t = c->find("type");
                                if (t != c->end() && t->is_string() &&
                                    t->get_ref<const std::string&>() == type) {
                                    found = c;
                                    break;
                                }
                            }
                        if (!found) return fail("overrides", "no component " + type + " on \"" + p + "\"");
                        if (!fields.is_object())
                            return fail("overrides", "fields of " + type + " must be an object");
                        // Field sets are stacked, not merged. buildComponent lays them over the
                        // entry's fields in this order, so the last one pushed wins.
                        target->fields[found].push_back(&fields);
                    }
                } else if (k == "children" || k == "include" || k == "overrides") {
                    return fail("overrides", "cannot override \"" + k + "\"");
                }
            }
            // The override object becomes a layer as a whole. Its plain keys take effect through
            // get, and names that are not known are reported when buildPlain checks the layers.
            target->over.push_back(&ov);
        }
        return {};
    }

    /// A piece file, taken from the parsed files at its first inclusion in this load (read
    /// again, parsed again only if it changed since an earlier load) and held to the end.
    Status piece(const std::string& file, const fs::path& where, const json*& out) {
        // The lookup creates an empty slot for a new file. Each failure path erases it again, so a
        // filled slot means a document whose "object" was checked, and the last step can take that
        // key without testing.
        auto& slot = pieces_[file];
        if (!slot) {
            std::string text;
            std::shared_ptr<const json> doc;
            if (Status s = readFileText(where, text); !s) {
                pieces_.erase(file);
                return fail("include", "\"" + file + "\": " + s.error);
            }
            if (Status s = parsed_.parse(where.string(), std::move(text), doc); !s) {
                pieces_.erase(file);
                return Status::failure(file + ": " + s.error);
            }
            const auto object = doc->find("object");
            if (!doc->is_object() || object == doc->end() || !object->is_object()) {
                pieces_.erase(file);
                return Status::failure(file + ": a piece file must be {\"object\": {...}}");
            }
            slot = std::move(doc);
        }
        // The pointer stays good for the rest of the load because the slot keeps the document
        // alive.
        out = &*slot->find("object");
        return {};
    }

    Status buildInclude(const View& entry, Object* parent, int depth) {
        // The entry and the piece's root become one object: no extra level appears in the tree,
        // and the piece's root takes the entry's place under the parent at the same depth.
        const json& include = (*entry.self)["include"];
        if (!include.is_string()) return fail("include", "expected a file name");
        const std::string file = include.get<std::string>();
        fs::path where;
        if (Status s = resolveContentPath(contentDir_, file, where); !s) return fail("include", s.error);
        // The stack holds just the pieces open around this entry, so including one piece twice
        // side by side is fine, while a.json including b.json including a.json stops here.
        for (auto& f : includeStack_)
            if (f == file) return fail("include", "include cycle through \"" + file + "\"");
        if (int(includeStack_.size()) >= SceneLoader::kMaxIncludeDepth)
            return fail("include", "includes nest too deep");
        const json* object = nullptr;
        if (Status s = piece(file, where, object); !s) return s;
        // The entry's keys lie over the piece's root; its children and components add to the piece's own.
        View root;
        root.self = object;
        // Later layers win, so values rise in rank from the piece's root to the including entry to
        // the overrides laid on that entry from outside.
        root.over.push_back(entry.self);
        root.over.insert(root.over.end(), entry.over.begin(), entry.over.end());
        for (const char* key : {"children", "components"}) {
            auto& more = std::string_view(key) == "children" ? root.moreChildren : root.moreComponents;
            if (auto f = entry.self->find(key); f != entry.self->end()) {
                if (!f->is_array()) return fail(key, "expected an array");
                // Order decides the build order: the piece's own children or components, then the
                // entry's, then those handed in by outer inclusions.
                more.push_back(&*f);
            }
            const auto& outer =
                std::string_view(key) == "children" ? entry.moreChildren : entry.moreComponents;
            more.insert(more.end(), outer.begin(), outer.end());
        }
        // Overlays for the entry's own children and components are keyed by address, so they still
        // match after those entries moved into the added arrays.
        root.kids = entry.kids;
        root.fields = entry.fields;
        // Applied after children and components were merged, so a path can also address an object
        // that the including entry added.
        if (auto f = entry.self->find("overrides"); f != entry.self->end())
            if (Status s = applyOverrides(root, *f); !s) return s;
        const std::string savedFile = file_;
        const std::string savedScope = scope_;
        const json* entryId = entry.get("id");
        const json* name = root.get("name");
        // Names the scope from the include's id, else the resulting name, else a fixed word. With
        // id "door" inside scope "room", the piece's inner id "hinge" is registered as
        // "room/door/hinge". Two inclusions with the same instance name share a scope, so their
        // inner ids collide and the load fails as a duplicate.
        const std::string instance = entryId && entryId->is_string() ? entryId->get<std::string>()
                                     : name && name->is_string()     ? name->get<std::string>()
                                                                     : std::string("piece");
        // The included root's own id (the include's id) lives in the outer scope;
        // everything inside is scoped under it.
        std::string rootId;
        if (const json* id = root.get("id")) {
            if (!id->is_string()) return fail("id", "expected a string");
            rootId = id->get<std::string>();
        }
        includeStack_.push_back(file);
        file_ = file;
        const std::string savedPointer = pointer_;
        // Pointers are relative to the file being read, so the piece starts afresh at its root key
        // and the outer pointer returns afterwards.
        pointer_ = "/object";
        Status s =
            buildPlain(root, parent, depth, savedScope.empty() ? instance : savedScope + "/" + instance,
                       rootId, savedScope);
        // The status is held until the cursor, the scope and the stack are restored, so the caller
        // finds them as they were. An error message has already been composed with the piece's own
        // location.
        includeStack_.pop_back();
        pointer_ = savedPointer;
        file_ = savedFile;
        scope_ = savedScope;
        return s;
    }

    Status buildObject(const json& j, const View* overlay, Object* parent, int depth) {
        if (!j.is_object()) return fail("", "an object entry must be a JSON object");
        // Child levels add one to the depth, but an inclusion passes its depth on unchanged;
        // chains of inclusions have their own limit in buildInclude.
        if (depth > SceneLoader::kMaxObjectDepth) return fail("", "objects nest too deep");
        View plain;
        if (!overlay) plain.self = &j;
        const View& v = overlay ? *overlay : plain;
        // Looking at the entry's own JSON is enough, since applyOverrides refuses to override
        // "include".
        if (j.contains("include")) return buildInclude(v, parent, depth);
        std::string id;
        if (const json* i = v.get("id")) {
            if (!i->is_string()) return fail("id", "expected a string");
            id = i->get<std::string>();
        }
        // buildPlain never reads "id": the object's own id is passed apart.
        return buildPlain(v, parent, depth, scope_, id, scope_);
    }

    // Builds one object whose own id registers in `idScope` and whose inside uses `innerScope`.
    Status buildPlain(const View& v, Object* parent, int depth, const std::string& innerScope,
                      const std::string& id, const std::string& idScope) {
        std::string name = "Object";
        if (const json* n = v.get("name")) {
            if (!n->is_string()) return fail("name", "expected a string");
            name = n->get<std::string>();
        }
        const std::string savedPath = path_;
        // Created before the keys are checked and the id registered, because the id needs an
        // object to point to. A later error therefore leaves this object in the scene.
        Object& o = scene_.createObject(name, parent);
        // The path for messages, below the holder (kept as the walk goes, not rebuilt per object).
        path_ = savedPath.empty() ? name : savedPath + "/" + name;
        // Layer 0 is the entry itself and layer n is over[n - 1], so a wrong key is caught in
        // overrides as well as in the piece.
        for (size_t layer = 0; layer <= v.over.size(); ++layer) {
            const json& keys = layer == 0 ? *v.self : *v.over[layer - 1];
            for (auto& [k, value] : keys.items()) {
                bool known = layer > 0 && layeredKey(k);
                for (auto& key : kObjectKeys)
                    known = known || key == k;
                if (!known) return fail("", "unknown key \"" + k + "\"");
            }
        }
        if (!id.empty()) {
            // An object's own id belongs to the scope around it, its contents to the inner one. An
            // included "door" is thus found from outside as "door", while its parts sit under
            // "door/". For a plain object both scopes are equal and the scope does not change.
            scope_ = idScope;
            if (Status s = registerId(id, {&o, nullptr}); !s) return s;
        }
        scope_ = innerScope;
        if (const json* tag = v.get("tag")) {
            if (!tag->is_string()) return fail("tag", "expected a string");
            o.setTag(tag->get<std::string>());
        }
        // Shared by the three reads below; a successful read overwrites the three components, so
        // nothing leaks from one key to the next.
        glm::vec3 value{0.0f};
        if (const json* position = v.get("position")) {
            if (Status s = readVec3(*position, value); !s) return fail("position", s.error);
            o.transform().setLocalPosition(value);
        }
        if (const json* rotation = v.get("rotation")) {
            if (Status s = readVec3(*rotation, value); !s) return fail("rotation", s.error);
            o.transform().setLocalEulerAngles(value);
        }
        if (const json* scale = v.get("scale")) {
            if (Status s = readVec3(*scale, value); !s) return fail("scale", s.error);
            o.transform().setLocalScale(value);
        }
        std::vector<const json*> list;
        if (Status s = entries(v, "components", list); !s) return s;
        for (size_t i = 0; i < list.size(); ++i) {
            PointerScope at(pointer_, "/components/" + std::to_string(i));
            // Overrides are found by the entry's address, not by type or index, so they hold
            // wherever the entry lands in the merged list.
            const auto f = v.fields.find(list[i]);
            if (Status s = buildComponent(*list[i], f == v.fields.end() ? nullptr : &f->second, o); !s)
                return s;
        }
        if (Status s = entries(v, "children", list); !s) return s;
        for (size_t i = 0; i < list.size(); ++i) {
            PointerScope at(pointer_, "/children/" + std::to_string(i));
            const auto k = v.kids.find(list[i]);
            if (Status s = buildObject(*list[i], k == v.kids.end() ? nullptr : &k->second, &o, depth + 1); !s)
                return s;
        }
        // Applied last, so the components and children are already in place when the object's
        // active state changes.
        if (const json* active = v.get("active")) {
            if (!active->is_boolean()) return fail("active", "expected true or false");
            o.setActive(active->get<bool>());
        }
        // Error returns skip this, which does no harm because the first error ends the load.
        path_ = savedPath;
        return {};
    }

    Status buildComponent(const json& c, const std::vector<const json*>* overrides, Object& o) {
        if (!c.is_object()) return fail("components", "a component entry must be a JSON object");
        if (!c.contains("type") || !c["type"].is_string())
            return fail("components", "a component needs a \"type\"");
        const std::string type = c["type"].get<std::string>();
        const TypeInfo* info = reg_.find(type);
        if (!info) return fail(type, "unknown component type \"" + type + "\"");
        for (auto& [k, v] : c.items())
            if (k != "type" && k != "id" && k != "enabled" && k != "fields")
                return fail(type, "unknown key \"" + k + "\"");
        std::shared_ptr<Component> comp = info->make();
        // Ownership moves to the object in attach, so this plain pointer is what the id
        // registration and the field readers use afterwards.
        Component* raw = comp.get();
        if (c.contains("enabled")) {
            if (!c["enabled"].is_boolean()) return fail(type + ".enabled", "expected true or false");
            // Set before attaching, so attach already sees the wanted state.
            comp->setEnabled(c["enabled"].get<bool>());
        }
        o.attach(std::move(comp));
        if (c.contains("id")) {
            if (!c["id"].is_string()) return fail(type + ".id", "expected a string");
            // The target carries both the object and the component, so a reference to an object
            // may also use the id of one of its components.
            if (Status s = registerId(c["id"].get<std::string>(), {&o, raw}); !s) return s;
        }
        // Field values: the entry's own, with those of overrides laid over them (the later wins),
        // read in name order.
        std::map<std::string_view, const json*> values;
        // Collects the final values before reading, so a field set more than once is read once.
        // With own fields range 5 and speed 1 and an override of speed 3, the readers get range 5,
        // then speed 3. The keys are views into the JSON documents, which outlive the map.
        if (auto f = c.find("fields"); f != c.end()) {
            if (!f->is_object()) return fail(type, "\"fields\" must be an object");
            for (auto& [name, value] : f->items())
                values[name] = &value;
        }
        if (overrides)
            for (const json* more : *overrides)
                for (auto& [name, value] : more->items())
                    values[name] = &value;
        for (const auto& [name, value] : values) {
            const FieldInfo* f = info->field(name);
            // Set before the reader runs, because a reader that defers work has this name stored
            // for later messages.
            field_ = type + "." + std::string(name);
            PointerScope at(pointer_, "/fields" + pointerSegment(name));
            if (!f) return fail(field_, "unknown field");
            if (Status s = f->read(*raw, *value, *this); !s) return fail(field_, s.error);
        }
        field_.clear();
        return {};
    }

    const TypeRegistry& reg_;
    std::filesystem::path contentDir_;
    Scene& scene_;
    std::string file_;
    std::string path_;
    std::string field_;
    // Slash-joined instance names of the open inclusions; empty in the scene file itself.
    std::string scope_;
    std::string pointer_; ///< JSON pointer of the value being read, within file_
    // File names of the pieces now being built, outermost first; used for the cycle and depth
    // checks.
    std::vector<std::string> includeStack_;
    // Keys are the scope and the id joined by a slash. Entries are added during the first pass and
    // read by the resolvers.
    std::map<std::string, RefTarget> ids_;
    std::vector<Deferred> deferred_;
    ParsedFiles& parsed_;
    std::map<std::string, std::shared_ptr<const json>> pieces_; ///< piece files of this load
};

} // namespace

SceneLoader::SceneLoader(const TypeRegistry& registry, std::filesystem::path contentDir, ParsedFiles* parsed)
    : registry_(registry), contentDir_(std::move(contentDir)), parsed_(parsed) {}

Status SceneLoader::loadFile(const std::string& file, Scene& scene, Object& holder) {
    fs::path where;
    if (Status s = resolveContentPath(contentDir_, file, where); !s) return Status::failure(s.error);
    // Used when no shared cache was given. It is declared before the loader, which keeps a
    // reference to it, and so is destroyed after it.
    ParsedFiles ownFiles;
    ParsedFiles& files = parsed_ ? *parsed_ : ownFiles;
    std::string text;
    std::shared_ptr<const json> doc;
    if (Status s = readFileText(where, text); !s) return Status::failure(file + ": " + s.error);
    if (Status s = files.parse(where.string(), std::move(text), doc); !s)
        return Status::failure(file + ": " + s.error);
    // The local doc pointer holds the scene document through the whole load, as the views point
    // straight into it.
    Loader loader(registry_, contentDir_, scene, files);
    return loader.loadTop(*doc, file, holder);
}

Status SceneLoader::loadText(std::string_view text, const std::string& fileName, Scene& scene,
                             Object& holder) {
    json doc;
    if (Status s = parseJson(text, doc); !s) return Status::failure(fileName + ": " + s.error);
    // The given text itself does not go through the parsed files, but pieces it includes do, and
    // they are still found under the content folder. The file name passed in serves for messages.
    ParsedFiles ownFiles;
    Loader loader(registry_, contentDir_, scene, parsed_ ? *parsed_ : ownFiles);
    return loader.loadTop(doc, fileName, holder);
}

// --- registry and codecs

const FieldInfo* TypeInfo::field(std::string_view n) const {
    for (auto& f : fields)
        if (f.name == n) return &f;
    return nullptr;
}

const OpInfo* TypeInfo::op(std::string_view n) const {
    for (auto& o : ops)
        if (o.name == n) return &o;
    return nullptr;
}

const TypeInfo* TypeRegistry::find(std::string_view name) const {
    auto it = types_.find(name);
    return it == types_.end() ? nullptr : it->second.get();
}

const TypeInfo* TypeRegistry::find(const std::type_index& type) const {
    auto it = byType_.find(type);
    return it == byType_.end() ? nullptr : it->second;
}

std::vector<std::string> TypeRegistry::names() const {
    std::vector<std::string> out;
    for (auto& [n, t] : types_)
        out.push_back(n);
    return out;
}

namespace detail {
// Accepts {"ref": "door"} with an optional "component" type name. Without that key componentType
// is left as it was, so callers pass an empty string to tell the two cases apart.
Status readRef(const json& j, std::string& id, std::string& componentType) {
    if (!j.is_object() || !j.contains("ref") || !j["ref"].is_string())
        return Status::failure("expected {\"ref\": \"id\"}, got " + briefJson(j));
    for (auto& [k, v] : j.items())
        if (k != "ref" && k != "component")
            return Status::failure("unknown key \"" + k + "\" in a reference");
    id = j["ref"].get<std::string>();
    if (j.contains("component")) {
        if (!j["component"].is_string()) return Status::failure("\"component\" must be a type name");
        componentType = j["component"].get<std::string>();
    }
    return {};
}
} // namespace detail

Status readColor(const json& j, glm::vec4& out) {
    if (j.is_string()) {
        const std::string s = j.get<std::string>();
        if ((s.size() != 7 && s.size() != 9) || s[0] != '#')
            return detail::typeError("\"#rrggbb\" or \"#rrggbbaa\"", j);
        // Reads two hex digits starting at the given index: "80" gives 8 * 16 + 0 = 128, stored as
        // 128 / 255, about 0.502. A character that is no hex digit returns false and leaves the
        // component alone.
        auto hex = [&](size_t at, float& v) {
            int x = 0;
            for (size_t i = at; i < at + 2; ++i) {
                const char ch = s[i];
                int d = ch >= '0' && ch <= '9'   ? ch - '0'
                        : ch >= 'a' && ch <= 'f' ? ch - 'a' + 10
                        : ch >= 'A' && ch <= 'F' ? ch - 'A' + 10
                                                 : -1;
                if (d < 0) return false;
                x = x * 16 + d;
            }
            v = float(x) / 255.0f;
            return true;
        };
        // Alpha starts at 1, so "#ff8000" comes out opaque as (1, 0.502, 0, 1). The output is
        // assigned after the parts have parsed, so a bad string leaves the old colour in place.
        glm::vec4 c{1.0f};
        if (!hex(1, c.r) || !hex(3, c.g) || !hex(5, c.b) || (s.size() == 9 && !hex(7, c.a)))
            return detail::typeError("a hex colour", j);
        out = c;
        return {};
    }
    if (!j.is_array() || (j.size() != 3 && j.size() != 4)) return detail::typeError("[r, g, b(, a)]", j);
    glm::vec4 c{1.0f};
    for (size_t i = 0; i < j.size(); ++i) {
        // Numbers are taken as they stand, with no scaling and no range limit here: [1, 0.5, 0]
        // means what "#ff8000" roughly does.
        if (!j[i].is_number()) return detail::typeError("[r, g, b(, a)]", j);
        if (Status s = readJsonFloat(j[i], c[int(i)]); !s)
            return Status::failure("[" + std::to_string(i) + "]: " + s.error);
    }
    out = c;
    return {};
}

Status FieldCodec<Handle<Object>>::read(const json& j, Handle<Object>& out, LoadContext& ctx) {
    // Cleared first, so null means no object and a failed read does not leave an old target
    // behind.
    out.reset();
    if (j.is_null()) return {};
    std::string id, type;
    if (Status s = detail::readRef(j, id, type); !s) return s;
    auto resolver = ctx.scopedResolver();
    // The closure writes through this address in the second pass, so the field must stay where it
    // is until the load ends. A container holding such fields must not grow in between.
    Handle<Object>* slot = &out;
    ctx.defer([slot, id, resolver]() -> Status {
        RefTarget t;
        if (Status s = resolver(id, t); !s) return s;
        *slot = t.object->handle();
        return {};
    });
    return {};
}

Status FieldCodec<EventList>::read(const json& j, EventList& out, LoadContext& ctx) {
    if (!j.is_array()) return detail::typeError("an array of bindings", j);
    out.bindings.clear();
    // Sized in full before the loop, because the closures below keep pointers to single bindings
    // and growing the vector later would move them.
    out.bindings.resize(j.size());
    for (size_t i = 0; i < j.size(); ++i) {
        const json& b = j[i];
        if (!b.is_object() || !b.contains("ref") || !b["ref"].is_string() || !b.contains("op") ||
            !b["op"].is_string())
            return Status::failure("[" + std::to_string(i) +
                                   "]: expected {\"ref\": id, \"op\": name(, \"arg\": value)}");
        for (auto& [k, v] : b.items())
            if (k != "ref" && k != "op" && k != "arg" && k != "component")
                return Status::failure("[" + std::to_string(i) + "]: unknown key \"" + k + "\"");
        Binding* slot = &out.bindings[i];
        slot->op = b["op"].get<std::string>();
        if (b.contains("arg")) {
            const json& a = b["arg"];
            if (a.is_boolean()) {
                // A bool shares the float slot with numbers: true becomes 1, false 0. hasArg tells
                // a given 0 from no argument.
                slot->arg = a.get<bool>() ? 1.0f : 0.0f;
            } else if (a.is_number()) {
                if (Status s = readJsonFloat(a, slot->arg); !s)
                    return Status::failure("[" + std::to_string(i) + "]: \"arg\": " + s.error);
            } else {
                return Status::failure("[" + std::to_string(i) + "]: \"arg\" must be a number or a bool");
            }
            slot->hasArg = true;
        }
        const std::string id = b["ref"].get<std::string>();
        const std::string type =
            b.contains("component") && b["component"].is_string() ? b["component"].get<std::string>() : "";
        auto resolver = ctx.scopedResolver();
        // Captured so that a failure in the second pass can still name the position in the array,
        // such as "[2]: ".
        const size_t index = i;
        ctx.defer([slot, id, type, resolver, index]() -> Status {
            const std::string at = "[" + std::to_string(index) + "]: ";
            RefTarget t;
            if (Status s = resolver(id, t); !s) return Status::failure(at + s.error);
            slot->object = t.object->handle();
            // SetActive acts on the object itself, so no component or call is stored. Naming a
            // component, by its id or its type, skips this case and looks for an operation of that
            // name on components instead.
            if (slot->op == "SetActive" && !t.component && type.empty()) {
                if (!slot->hasArg) return Status::failure(at + "SetActive needs \"arg\": true or false");
                return {};
            }
            // The op is looked up on the referenced component, or on the first
            // component of the object (of the named type) that has it.
            std::vector<Component*> candidates;
            // A component id without a type name pins the search to that component. Once a type is
            // named, the components of the whole object are considered, even if the id was a
            // component's.
            if (t.component && type.empty()) {
                candidates.push_back(t.component);
            } else {
                for (auto& c : t.object->components())
                    if (type.empty() || c->typeName() == type) candidates.push_back(c.get());
            }
            // The first candidate that has the operation decides: if its argument does not fit,
            // the load fails instead of trying the next one.
            for (Component* c : candidates) {
                const TypeInfo* info = c->typeInfo();
                const OpInfo* op = info ? info->op(slot->op) : nullptr;
                if (!op) continue;
                // The argument is kept as a float but must fit a 32-bit int. 2.5 fails because its
                // floor is 2; NaN fails because it differs from its own floor; infinity and values
                // from 2147483648 up fail the size test, and so does -2147483648.
                if (op->arg == OpInfo::Arg::Int && (!slot->hasArg || slot->arg != std::floor(slot->arg) ||
                                                    std::fabs(slot->arg) >= 2147483648.0f))
                    return Status::failure(at + "operation " + slot->op + " needs an integer \"arg\"");
                if (op->arg == OpInfo::Arg::None && slot->hasArg)
                    return Status::failure(at + "operation " + slot->op + " takes no \"arg\"");
                // Stores a handle and the call found now, so the name does not have to be looked
                // up again to run the binding.
                slot->component = c->handleAs<Component>();
                slot->call = op->call;
                return {};
            }
            return Status::failure(at + "no operation \"" + slot->op + "\" on \"" + id + "\"");
        });
    }
    return {};
}

} // namespace rc
