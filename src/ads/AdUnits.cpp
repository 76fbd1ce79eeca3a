/*
 * Turns the JSON of the unit lists into entry objects, and supplies two conversions applied to
 * entries later: the SDK banner size and the trimmed unit id. The list readers share one template,
 * which passes array elements to `readEntry`; that picks a text, position or size reader by key. A
 * failure travels back as a `Status`, gaining the key and then the list index in front, so the
 * final text reads like a path. Keys missing from the JSON leave the entry's defaults in place.
 */
#include "ads/AdUnits.h"

#include <nlohmann/json.hpp>

#include <type_traits>
#include <utility>

namespace {

using rc::ads::AdPosition;

// The error text in `readPosition` repeats these names by hand, so a change here needs the same
// change there.
const std::pair<const char*, AdPosition> kPositions[] = {
    {"Top", AdPosition::Top},
    {"Bottom", AdPosition::Bottom},
    {"TopLeft", AdPosition::TopLeft},
    {"TopRight", AdPosition::TopRight},
    {"BottomLeft", AdPosition::BottomLeft},
    {"BottomRight", AdPosition::BottomRight},
    {"Center", AdPosition::Center},
};

const std::pair<const char*, BannerAdSize> kSizes[] = {
    {"Banner", BannerAdSize::Banner},
    {"MediumRectangle", BannerAdSize::MediumRectangle},
    {"IABBanner", BannerAdSize::IABBanner},
    {"Leaderboard", BannerAdSize::Leaderboard},
    {"adaptiveSize", BannerAdSize::adaptiveSize},
};

rc::Status expected(const char* what, const nlohmann::json& j) {
    return rc::Status::failure(std::string("expected ") + what + ", got " + j.dump());
}

rc::Status readText(const nlohmann::json& j, std::string& out) {
    if (!j.is_string()) return expected("a string", j);
    out = j.get<std::string>();
    return {};
}

// Matching is exact, so "top" is refused. A value that is not a string skips the search and ends
// in the same error, with `out` unchanged.
rc::Status readPosition(const nlohmann::json& j, AdPosition& out) {
    if (j.is_string())
        for (const auto& [name, value] : kPositions)
            if (j.get<std::string>() == name) {
                out = value;
                return {};
            }
    return expected("one of Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight, Center", j);
}

rc::Status readSize(const nlohmann::json& j, BannerAdSize& out) {
    // 1 is accepted as MediumRectangle, but 1.0 is a floating-point number in JSON terms and falls
    // through to the error.
    if (j.is_number_integer()) {
        // Numbers are taken as stored; `_AdSize` copes with values outside the list.
        out = static_cast<BannerAdSize>(j.get<int32_t>());
        return {};
    }
    if (j.is_string())
        for (const auto& [name, value] : kSizes)
            if (j.get<std::string>() == name) {
                out = value;
                return {};
            }
    return expected("a BannerAdSize name or number", j);
}

/// Reads one entry object: the two ids, plus the banner keys when `banner` is given.
template <class Entry> rc::Status readEntry(const nlohmann::json& j, Entry& out, _bannerAd* banner) {
    if (!j.is_object()) return expected("an object", j);
    // Values go straight into `out`, so when a later key fails the earlier ones are already
    // written.
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& key = it.key();
        rc::Status s;
        if (key == "ANDROID")
            s = readText(*it, out.ANDROID);
        else if (key == "IOS")
            s = readText(*it, out.IOS);
        else if (banner && key == "_AdPosition")
            s = readPosition(*it, banner->_AdPosition);
        else if (banner && key == "adSize")
            s = readSize(*it, banner->adSize);
        else
            return rc::Status::failure("unknown key \"" + key + "\"");
        // With the index added by `readList`, a bad size in the second entry reads: [1]: adSize:
        // expected a BannerAdSize name or number, got "Big".
        if (!s) return rc::Status::failure(key + ": " + s.error);
    }
    return {};
}

template <class Entry> rc::Status readList(const nlohmann::json& j, std::vector<Entry>& out) {
    if (!j.is_array()) return expected("an array of unit entries", j);
    // Filled aside and moved over at the end, so one bad entry leaves the caller's list as it was.
    // An empty array is valid and empties that list.
    std::vector<Entry> list(j.size());
    for (size_t i = 0; i < j.size(); ++i) {
        _bannerAd* banner = nullptr;
        // Must be `if constexpr`: for the other entry types the assignment would not compile.
        // Their null pointer makes `readEntry` refuse the two banner keys as unknown.
        if constexpr (std::is_same_v<Entry, _bannerAd>) banner = &list[i];
        if (rc::Status s = readEntry(j[i], list[i], banner); !s)
            return rc::Status::failure("[" + std::to_string(i) + "]: " + s.error);
    }
    out = std::move(list);
    return {};
}

} // namespace

std::optional<rc::ads::AdSize> _bannerAd::_AdSize() {
    using rc::ads::AdSize;
    // There is no default case, so a number such as 9 from a scene file changes nothing here; on a
    // fresh entry the result is then empty.
    switch (adSize) {
    case BannerAdSize::Banner:
        _adsize = AdSize::banner();
        break;
    case BannerAdSize::MediumRectangle:
        _adsize = AdSize::mediumRectangle();
        break;
    case BannerAdSize::IABBanner:
        _adsize = AdSize::iabBanner();
        break;
    case BannerAdSize::Leaderboard:
        _adsize = AdSize::leaderboard();
        break;
    case BannerAdSize::adaptiveSize:
        _adsize = AdSize::anchoredAdaptive(AdSize::kFullWidth, rc::ads::AdOrientation::Current);
        break;
    }
    return _adsize;
}

rc::Status readBannerUnits(const nlohmann::json& j, std::vector<_bannerAd>& out) {
    return readList(j, out);
}

rc::Status readInterstitialUnits(const nlohmann::json& j, std::vector<_InterstitialAd>& out) {
    return readList(j, out);
}

rc::Status readRewardedUnits(const nlohmann::json& j, std::vector<_RewardedAd>& out) {
    return readList(j, out);
}

rc::Status readRewardedInterstitialUnits(const nlohmann::json& j, std::vector<_RewardedInterstitalAd>& out) {
    return readList(j, out);
}

rc::Status readAppOpenUnit(const nlohmann::json& j, _appOpen& out) {
    return readEntry(j, out, nullptr);
}

std::string trimmedUnitId(const std::string& text) {
    const char* kSpace = " \t\n\r\f\v";
    const size_t first = text.find_first_not_of(kSpace);
    // Blank text has to leave here, because `substr` throws when its start is `npos`.
    if (first == std::string::npos) return {};
    const size_t last = text.find_last_not_of(kSpace);
    // For " ab " the first kept index is 1 and the last 2, giving a length of 2.
    return text.substr(first, last - first + 1);
}
