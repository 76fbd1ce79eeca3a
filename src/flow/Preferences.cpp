#include "flow/Preferences.h"

#include "platform/core/Log.h"
#include "platform/core/PreferenceStore.h"
#include "platform/core/Runtime.h"

std::weak_ptr<Preferences> Preferences::_instance;

Preferences& Preferences::Instance() {
    rc::Runtime* runtime = rc::Runtime::current();
    if (!runtime) {
        // Only reachable from code running outside a frame loop (a tool, a test
        // without a runtime): keep working on a store that lives in memory.
        static std::shared_ptr<Preferences> detached;
        if (!detached) {
            rc::logError("Preferences used without a running runtime: values are kept in memory only");
            detached.reset(new Preferences(std::make_unique<rc::PreferenceStore>()));
        }
        return *detached;
    }
    // The live instance stays valid while its runtime lives, so comparing stores
    // is safe: two live stores never share an address.
    if (auto live = _instance.lock(); live && live->store_ == &runtime->store()) return *live;
    Preferences& made = runtime->service<Preferences>();
    _instance = made.weak_from_this();
    return made;
}

Preferences::Preferences(rc::Runtime& runtime) : Preferences(runtime.store()) {}

Preferences::Preferences(rc::PreferenceStore& store) : store_(&store) {
    Load();
}

Preferences::Preferences(std::unique_ptr<rc::PreferenceStore> own)
    : store_(own.get()), ownStore_(std::move(own)) {
    Load();
}

Preferences::~Preferences() = default;

void Preferences::Load() {
    rc::PreferenceStore& s = *store_;
    _level = s.getInt(PrefKeys::kLevel, kDefaultLevel);
    _levelUnlock = s.getInt(PrefKeys::kLevelUnlock, kDefaultLevelUnlock);
    _score = s.getInt(PrefKeys::kScore, kDefaultScore);
    _rateUs = s.getInt(PrefKeys::kRateUs, kDefaultRateUs);
    _control = s.getInt(PrefKeys::kControl, kDefaultControl);
    _SwordSelected = s.getInt(PrefKeys::kSwordSelected, kDefaultSwordSelected);
    _Sword1Unlock = s.getInt(PrefKeys::kSword1Unlock, kDefaultSword1Unlock);
    _Sword2Unlock = s.getInt(PrefKeys::kSword2Unlock, kDefaultSword2Unlock);
}

void Preferences::Save() {
    rc::PreferenceStore& s = *store_;
    s.setInt(PrefKeys::kLevel, _level);
    s.setInt(PrefKeys::kLevelUnlock, _levelUnlock);
    s.setInt(PrefKeys::kScore, _score);
    s.setInt(PrefKeys::kRateUs, _rateUs);
    s.setInt(PrefKeys::kControl, _control);
    s.setInt(PrefKeys::kSwordSelected, _SwordSelected);
    s.setInt(PrefKeys::kSword1Unlock, _Sword1Unlock);
    s.setInt(PrefKeys::kSword2Unlock, _Sword2Unlock);
    s.save(); // a refused write is logged by the store; the values stay in memory
}

void Preferences::Reset() {
    store_->deleteAll();
    store_->save();
    Load();
}

void Preferences::Level(int32_t value) {
    _level = value;
    Save();
}
void Preferences::LevelUnlock(int32_t value) {
    _levelUnlock = value;
    Save();
}
void Preferences::Score(int32_t value) {
    _score = value;
    Save();
}
void Preferences::RateUs(int32_t value) {
    _rateUs = value;
    Save();
}
void Preferences::Control(int32_t value) {
    _control = value;
    Save();
}
void Preferences::SwordSelected(int32_t value) {
    _SwordSelected = value;
    Save();
}
void Preferences::Sword1Unlock(int32_t value) {
    _Sword1Unlock = value;
    Save();
}
void Preferences::Sword2Unlock(int32_t value) {
    _Sword2Unlock = value;
    Save();
}
