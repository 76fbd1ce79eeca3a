/*
 * Parses JSON through event callbacks that watch the nesting depth, and converts single values to
 * C++ numbers with range checks. The parser reports each value to `DepthLimitedBuilder`, which
 * forwards it to the library's builder or returns false to stop the parse. The number readers
 * write `out` only on success, and their errors quote the value through `briefJson`.
 */
#include "platform/core/JsonText.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>

namespace rc {

namespace {

using nlohmann::json;

// Builds the document through the library's own DOM builder, counting the
// depth on the way down and stopping the parse once it passes the limit.
class DepthLimitedBuilder {
  public:
    // The library's builder writes straight into `out`, which must therefore outlive this object.
    DepthLimitedBuilder(json& out, int maxDepth) : dom_(out, false), maxDepth_(maxDepth) {}

    bool null() { return dom_.null(); }
    bool boolean(bool v) { return dom_.boolean(v); }
    bool number_integer(json::number_integer_t v) { return dom_.number_integer(v); }
    bool number_unsigned(json::number_unsigned_t v) { return dom_.number_unsigned(v); }
    bool number_float(json::number_float_t v, const json::string_t& s) { return dom_.number_float(v, s); }
    bool string(json::string_t& v) { return dom_.string(v); }
    bool binary(json::binary_t& v) { return dom_.binary(v); }
    bool key(json::string_t& v) { return dom_.key(v); }
    // The depth is checked first, so a container beyond the limit is never created.
    bool start_object(std::size_t n) { return enter() && dom_.start_object(n); }
    bool end_object() {
        --depth_;
        return dom_.end_object();
    }
    bool start_array(std::size_t n) { return enter() && dom_.start_array(n); }
    bool end_array() {
        --depth_;
        return dom_.end_array();
    }
    // Not forwarded to the library's builder: the text is kept for `parseJsonText`, and false ends
    // the parse.
    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& ex) {
        message = "syntax error at byte " + std::to_string(position) + ": " + ex.what();
        return false;
    }

    std::string message;

  private:
    // With a limit of 2, "[[1]]" passes, while the third bracket of "[[[1]]]" raises the depth to
    // 3 and stops the parse. Each end callback takes one level back, so siblings don't add up.
    bool enter() {
        if (++depth_ <= maxDepth_) return true;
        message = "arrays and objects nest deeper than " + std::to_string(maxDepth_) + " levels";
        return false;
    }

    nlohmann::detail::json_sax_dom_parser<json> dom_;
    int maxDepth_;
    int depth_ = 0;
};

Status expected(const char* what, const json& j) {
    return Status::failure(std::string("expected ") + what + ", got " + briefJson(j));
}

} // namespace

Status parseJsonText(std::string_view text, json& out, int maxDepth) {
    out = json();
    DepthLimitedBuilder builder(out, maxDepth);
    const bool ok =
        json::sax_parse(text.begin(), text.end(), &builder, nlohmann::detail::input_format_t::json);
    if (ok) return {};
    out = json(); // drop whatever part was built
    return Status::failure(builder.message.empty() ? std::string("syntax error") : builder.message);
}

std::string briefJson(const json& j) {
    constexpr size_t kMax = 80;
    // Only small values are dumped whole; containers are summarised first so a
    // huge value never makes a huge message.
    if (j.is_array() && j.size() > 16) return "an array of " + std::to_string(j.size()) + " values";
    if (j.is_object() && j.size() > 16) return "an object of " + std::to_string(j.size()) + " keys";
    // The replace handler substitutes invalid UTF-8, where the default one would throw while an
    // error message is being built.
    std::string s = j.dump(-1, ' ', false, json::error_handler_t::replace);
    // Counted in bytes: 77 kept plus three dots make 80.
    if (s.size() > kMax) s = s.substr(0, kMax - 3) + "...";
    return s;
}

Status readJsonInt(const json& j, int& out) {
    const auto outside = [&] {
        return Status::failure(briefJson(j) + " does not fit an integer (-2147483648 to 2147483647)");
    };
    // Must come before the signed case, because `is_number_integer` is also true for unsigned
    // values. Read as signed, 18446744073709551615 would wrap to -1 and be accepted.
    if (j.is_number_unsigned()) {
        if (j.get<std::uint64_t>() > std::uint64_t(INT_MAX)) return outside();
        out = int(j.get<std::uint64_t>());
        return {};
    }
    if (j.is_number_integer()) {
        const std::int64_t v = j.get<std::int64_t>();
        if (v < INT_MIN || v > INT_MAX) return outside();
        out = int(v);
        return {};
    }
    if (j.is_number_float()) {
        const double v = j.get<double>();
        // 2.5 differs from its floor and is refused here; 1e30 is whole, so it falls to the range
        // test below.
        if (!std::isfinite(v) || v != std::floor(v)) return expected("an integer", j);
        // A double holds both int limits exactly. The test must precede the cast, which is
        // undefined for values outside the range.
        if (v < double(INT_MIN) || v > double(INT_MAX)) return outside();
        out = int(v);
        return {};
    }
    return expected("an integer", j);
}

Status readJsonDouble(const json& j, double& out) {
    if (!j.is_number()) return expected("a number", j);
    const double v = j.get<double>();
    // Parsed text can't produce these, but a json value built in code can hold NaN or infinity.
    if (!std::isfinite(v)) return Status::failure(briefJson(j) + " is not a finite number");
    out = v;
    return {};
}

Status readJsonFloat(const json& j, float& out) {
    double v = 0.0;
    if (Status s = readJsonDouble(j, v); !s) return s;
    // Checks only the range, before narrowing. A value within it may still be rounded, as 0.1 is.
    if (std::fabs(v) > double(FLT_MAX))
        return Status::failure(briefJson(j) + " is outside the range of a float (±3.4e38)");
    out = float(v);
    return {};
}

} // namespace rc
