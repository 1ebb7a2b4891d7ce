/*
 * Turns a Report into a flat byte string and back. Out appends to a string and In walks a view
 * with a cursor; both offer the same value() overloads and list(), so the one recursive template
 * item() drives either direction, choosing its branch by type at compile time. encodeReport writes
 * the tag, the version and then the members. decodeReport checks tag and version in that order,
 * reads the members into a new Report and then requires that no byte is left. A refused read
 * throws Error with the cursor's offset.
 */
#include "report/encoding.h"

#include <cstring>
#include <type_traits>
#include <vector>

#include "calc/error.h"

namespace menutrave::report {

namespace {

// Four characters without a closing zero, so sizeof tag is 4 and both sides copy and compare by
// that size.
constexpr char tag[4] = {'M', 'T', 'R', 'L'};

// Whole numbers in eight bytes, least significant first; a double as its
// bits, so that every value, NaN included, comes back as it went.
class Out {
public:
    void whole(std::uint64_t v) {
        // Shifting makes the bytes independent of the machine's own order: 0x0102 goes out as 02
        // 01 and six zeros.
        for (int k = 0; k < 8; ++k) bytes.push_back(static_cast<char>((v >> (8 * k)) & 0xFF));
    }
    void value(const std::string& s) {
        // The size goes first because the text may hold any byte, zero included; an empty text is
        // eight zero bytes.
        whole(s.size());
        bytes += s;
    }
    void value(char c) { bytes.push_back(c); }
    void value(double d) {
        std::uint64_t bits;
        std::memcpy(&bits, &d, sizeof bits);
        whole(bits);
    }
    void value(std::size_t n) { whole(n); }
    void value(bool b) { bytes.push_back(b ? 1 : 0); }
    // The enumerators' numbers are thus part of the layout: reordering them changes what stored
    // bytes mean.
    void value(CheckRow::Outcome o) { bytes.push_back(static_cast<char>(o)); }
    template <class T, class Each>
    void list(const std::vector<T>& items, Each each) {
        whole(items.size());
        for (const T& item : items) each(item);
    }

    std::string bytes;
};

class In {
public:
    explicit In(std::string_view bytes) : bytes_(bytes) {}

    std::uint64_t whole() {
        // Checked for all eight bytes at once, and the cursor moves only after the loop, so a
        // refusal here names the start of the number.
        need(8);
        std::uint64_t v = 0;
        for (int k = 0; k < 8; ++k)
            v |= std::uint64_t{static_cast<unsigned char>(bytes_[at_ + k])} << (8 * k);
        at_ += 8;
        return v;
    }
    void value(std::string& s) {
        const std::size_t size = length();
        need(size);
        // A copy, so the decoded report does not depend on the byte view afterwards.
        s.assign(bytes_.data() + at_, size);
        at_ += size;
    }
    void value(char& c) {
        need(1);
        c = bytes_[at_++];
    }
    void value(double& d) {
        const std::uint64_t bits = whole();
        std::memcpy(&d, &bits, sizeof d);
    }
    void value(std::size_t& n) {
        const std::uint64_t v = whole();
        // Matters where size_t has 32 bits: a count of 2^32 or more is refused there instead of
        // being cut.
        if (v > SIZE_MAX) refuse();
        n = static_cast<std::size_t>(v);
    }
    void value(bool& b) {
        need(1);
        const auto v = static_cast<unsigned char>(bytes_[at_]);
        // Only 0 and 1 are accepted, and the cursor still stands on the byte, so the error names
        // its place.
        if (v > 1) refuse();
        b = v == 1;
        ++at_;
    }
    void value(CheckRow::Outcome& o) {
        need(1);
        const auto v = static_cast<unsigned char>(bytes_[at_]);
        // notDone serves as the highest value; an enumerator placed after it would be refused
        // until this limit follows.
        if (v > static_cast<unsigned char>(CheckRow::Outcome::notDone)) refuse();
        o = static_cast<CheckRow::Outcome>(v);
        ++at_;
    }
    template <class T, class Each>
    void list(std::vector<T>& items, Each each) {
        // Every item takes at least one byte: a count beyond what is left
        // is refused before anything is made for it.
        const std::size_t count = length();
        // The list grows one item at a time as the bytes are read. The reference from emplace_back
        // is used only inside `each`, before the next growth can move the items.
        items.clear();
        for (std::size_t k = 0; k < count; ++k) each(items.emplace_back());
    }

    void expectTag() {
        need(sizeof tag);
        if (std::memcmp(bytes_.data() + at_, tag, sizeof tag) != 0) refuse();
        at_ += sizeof tag;
    }
    void expectVersion() {
        const std::uint64_t v = whole();
        if (v != encodingVersion) {
            // Steps back so that the error names the version's start, offset 4, and not offset 12
            // behind it.
            at_ -= 8;
            refuse();
        }
    }
    void expectEnd() const {
        if (at_ != bytes_.size()) refuse();
    }

private:
    // A count or a size: never more than the bytes left.
    std::size_t length() {
        const std::uint64_t v = whole();
        // whole() leaves at_ no greater than the size, so the subtraction cannot wrap.
        if (v > bytes_.size() - at_) refuse();
        return static_cast<std::size_t>(v);
    }
    void need(std::size_t n) const {
        // Compared with what is left rather than as at_ + n, which could overflow for a huge n.
        if (n > bytes_.size() - at_) refuse();
    }
    [[noreturn]] void refuse() const { throw Error(messages::malformedReport(at_)); }

    std::string_view bytes_;
    std::size_t at_ = 0;
};

template <class T>
struct IsList : std::false_type {};
template <class T>
struct IsList<std::vector<T>> : std::true_type {};

// Every member in the order it is stored; one list for both directions, so
// that writing and reading cannot part ways.
template <class Io, class T>
void item(Io& io, T& v) {
    using V = std::remove_const_t<T>;
    // V drops the const, so the same branches match the const report being written and the one
    // being filled.
    if constexpr (IsList<V>::value) {
        io.list(v, [&io](auto& each) { item(io, each); });
    } else if constexpr (std::is_same_v<V, InputRow>) {
        item(io, v.quantity);
        item(io, v.symbol);
        item(io, v.text);
        item(io, v.unit);
    } else if constexpr (std::is_same_v<V, InfoRow>) {
        item(io, v.caption);
        item(io, v.text);
    } else if constexpr (std::is_same_v<V, ExactRow>) {
        item(io, v.quantity);
        item(io, v.x);
        item(io, v.value);
        item(io, v.unit);
    } else if constexpr (std::is_same_v<V, ValidationRow>) {
        item(io, v.scheme);
        item(io, v.quantity);
        item(io, v.closedForm);
        item(io, v.expected);
        item(io, v.computed);
        item(io, v.passed);
    } else if constexpr (std::is_same_v<V, ResultRow>) {
        item(io, v.caption);
        item(io, v.text);
        item(io, v.unit);
    } else if constexpr (std::is_same_v<V, CheckRow>) {
        item(io, v.quantity);
        item(io, v.values);
        item(io, v.verdict);
        item(io, v.note);
        item(io, v.outcome);
    } else if constexpr (std::is_same_v<V, Point>) {
        item(io, v.x);
        item(io, v.y);
    } else if constexpr (std::is_same_v<V, Mark>) {
        item(io, v.at);
        item(io, v.caption);
    } else if constexpr (std::is_same_v<V, Diagram>) {
        item(io, v.curve);
        item(io, v.marks);
        item(io, v.xMin);
        item(io, v.xMax);
        item(io, v.yMin);
        item(io, v.yMax);
    } else if constexpr (std::is_same_v<V, CombinationLine>) {
        item(io, v.name);
        item(io, v.kind);
        item(io, v.Q);
        item(io, v.Ms);
        item(io, v.Md);
        item(io, v.Ts);
        item(io, v.Td);
        item(io, v.failed);
    } else if constexpr (std::is_same_v<V, ValueGroup>) {
        item(io, v.title);
        item(io, v.lines);
    } else if constexpr (std::is_same_v<V, EnvelopeChapter>) {
        item(io, v.title);
        item(io, v.heading);
        item(io, v.linearity);
        item(io, v.rows);
        item(io, v.failed);
        item(io, v.verdict);
        item(io, v.groups);
        item(io, v.moment);
        item(io, v.momentMin);
        item(io, v.shear);
        item(io, v.shearMin);
    } else if constexpr (std::is_same_v<V, TableRow>) {
        item(io, v.x);
        item(io, v.M);
        item(io, v.V);
    } else if constexpr (std::is_same_v<V, Report>) {
        // This order is the byte layout, so a change to it calls for a new encodingVersion. A
        // member added to a struct must be listed in its branch too: one left out is not written,
        // and comes back with its default.
        item(io, v.program);
        item(io, v.version);
        item(io, v.commit);
        item(io, v.date);
        item(io, v.separator);
        item(io, v.inputs);
        item(io, v.inputsNote);
        item(io, v.identification);
        item(io, v.code);
        item(io, v.references);
        item(io, v.signature);
        item(io, v.checksFailed);
        item(io, v.verdictTitle);
        item(io, v.verdict);
        item(io, v.analysis);
        item(io, v.signConvention);
        item(io, v.formula);
        item(io, v.shearFormula);
        item(io, v.sampling);
        item(io, v.exact);
        item(io, v.labelsTitle);
        item(io, v.results);
        item(io, v.checks);
        item(io, v.tolerance);
        item(io, v.validationIntro);
        item(io, v.validation);
        item(io, v.validationOwnScheme);
        item(io, v.validationOwnNote);
        item(io, v.judgement);
        item(io, v.moment);
        item(io, v.shear);
        item(io, v.sampleCount);
        item(io, v.drawnCount);
        item(io, v.table);
        item(io, v.command);
        item(io, v.envelope);
    } else {
        // Texts, numbers and outcomes end here, where overloading picks the form. A new struct
        // without a branch of its own does not compile, since neither Out nor In has a value() for
        // it.
        io.value(v);
    }
}

}  // namespace

std::string encodeReport(const Report& report) {
    Out out;
    out.bytes.append(tag, sizeof tag);
    out.whole(encodingVersion);
    item(out, report);
    // A member of a local is not moved by a plain return, hence the explicit move.
    return std::move(out.bytes);
}

Report decodeReport(std::string_view bytes) {
    In in(bytes);
    in.expectTag();
    // Before any member: bytes in another layout would be read as the wrong fields.
    in.expectVersion();
    Report report;
    item(in, report);
    in.expectEnd();
    return report;
}

}  // namespace menutrave::report
