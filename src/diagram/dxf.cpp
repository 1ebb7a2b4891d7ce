/*
 * Keeps a DXF document as a list of chunks, either literal text or a compact run of sampled LINE
 * records, and makes the bytes only when they are asked for. A run holds just the beam inputs, a
 * first index and a line count, so putRun samples the moment again while writing. The adders keep
 * the line count and the open run's state in step with the chunks, and both writers walk those
 * chunks into an Output, which gathers pieces for a sink. DxfStream and DxfRecords bypass the
 * chunks and write records as samples arrive. Along a curve each record's end is the next one's
 * start, so samples must come in order.
 */
#include "diagram/dxf.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <limits>
#include <utility>

#include "calc/currency.h"
#include "calc/error.h"
#include "io/save.h"

namespace menutrave {

namespace {

constexpr char separator = '.';
constexpr std::size_t numberRoom = 32;  // a number text has at most 21 characters

std::size_t numberText(Ext v, char* buf) { return writeCurrencyText(CurrencyFromReal(v), separator, buf); }

// Compares the representation, so 0 and -0 differ and a NaN matches itself, which == would give
// the other way round. Inputs that pass are sure to sample alike.
bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Equal values write equal text (0 and -0 both give "0").
bool samePoint(const DiagramPoint& a, const DiagramPoint& b) { return a.X == b.X && a.Y == b.Y; }

DiagramPoint pointOf(const SampleTerms& terms, std::int64_t i) {
    return diagramPoint(sampleAt(terms, static_cast<std::int32_t>(i)));
}

using NumberText = DxfNumberText;
// recordRoom counts numberRoom bytes for a number while copy moves the whole text array; if the
// two sizes parted, a copy could run past the reserved bytes.
static_assert(sizeof(NumberText::text) == numberRoom);

// Fills a buffer and hands it to the sink in pieces.
class Output {
public:
    // Small enough that a long document costs no more memory than a short one.
    static constexpr std::size_t capacity = std::size_t{1} << 16;
    // Room for one whole sample record: its fixed lines and four numbers
    // copied as whole arrays.
    static constexpr std::size_t recordRoom = LineRecord::fixedText + 4 * numberRoom;

    Output(bool (*sink)(void*, const char*, std::size_t), void* context)
        : buffer_(new char[capacity]), sink_(sink), context_(context) {}

    bool ok() const { return ok_; }

    // A piece that does not fit sends the buffer off first, which keeps the bytes in order; one
    // larger than the whole buffer then goes straight to the sink. With 65000 of the 65536 bytes
    // used, a piece of 1000 flushes and lands at the start of the buffer.
    void put(std::string_view s) {
        if (!ok_) return;
        if (s.size() > capacity - used_) {
            flush();
            if (s.size() > capacity) {
                if (ok_) ok_ = sink_(context_, s.data(), s.size());
                return;
            }
        }
        std::memcpy(buffer_.get() + used_, s.data(), s.size());
        used_ += s.size();
    }

    // A pointer with at least recordRoom bytes free after it, or null once
    // the sink has refused a piece.
    char* reserveRecord() {
        if (capacity - used_ < recordRoom) flush();
        return ok_ ? buffer_.get() + used_ : nullptr;
    }
    // The end must come from the pointer of the latest reserveRecord, with no put or flush in
    // between, since either may move used_.
    void commit(char* end) { used_ = static_cast<std::size_t>(end - buffer_.get()); }

    void flush() {
        if (ok_ && used_ > 0) ok_ = sink_(context_, buffer_.get(), used_);
        // Emptied even after a refusal, so later writes stay within the buffer; their bytes are
        // never sent, because ok_ does not turn true again.
        used_ = 0;
    }

private:
    std::unique_ptr<char[]> buffer_;
    std::size_t used_ = 0;
    bool (*sink_)(void*, const char*, std::size_t);
    void* context_;
    bool ok_ = true;
};

template <std::size_t N>
char* copy(char* out, const char (&literal)[N]) {
    // N counts the literal's closing zero, which must not reach the document.
    std::memcpy(out, literal, N - 1);
    return out + (N - 1);
}

// Copies the whole fixed-size array, which the record's room allows, and
// moves on by the text's length: a fixed copy is much faster.
char* copy(char* out, const NumberText& number) {
    // For "12.5" this copies 32 bytes and moves on by 4; the other 28 are overwritten by the next
    // piece or lie past the record's end.
    std::memcpy(out, number.text, sizeof number.text);
    return out + number.size;
}

// The record's fixed lines; the numbers' places are left empty.
constexpr std::string_view recordTemplate[LineRecord::lines] = {
    "0", "LINE", "8", "0", "10", {}, "20", {}, "30", "0.0", "11", {}, "21", {}, "31", "0.0"};

// Adds 2 for the CR LF of every line, the empty number lines included, which gives 57 bytes. The
// assertion below ties this to fixedText, from which the room for a record is reckoned.
constexpr std::size_t templateText() {
    std::size_t size = 0;
    for (const std::string_view line : recordTemplate) size += line.size() + 2;
    return size;
}
static_assert(LineRecord::fixedText == templateText());

// The lines of one record, for a record cut short by a failed number.
void putPartialRecord(Output& out, std::int64_t lines, const NumberText& sx, const NumberText& sy,
                      const DiagramPoint& end) {
    NumberText ex, ey;
    // An end number is converted only if its line is reached: a run cut at endX holds 11 lines of
    // its last record, and converting that number here would throw again.
    if (lines > LineRecord::endX) ex.set(end.X);
    if (lines > LineRecord::endY) ey.set(end.Y);
    for (std::int64_t k = 0; k < lines; ++k) {
        std::string_view line = recordTemplate[k];
        if (k == LineRecord::startX) line = sx.view();
        if (k == LineRecord::startY) line = sy.view();
        if (k == LineRecord::endX) line = ex.view();
        if (k == LineRecord::endY) line = ey.view();
        out.put(line);
        out.put("\r\n");
    }
}

// The record's lines joined, each number copied between them, at `o`,
// which has Output::recordRoom bytes free; gives the end.
char* writeRecord(char* o, const NumberText& sx, const NumberText& sy, const NumberText& ex,
                  const NumberText& ey) {
    // These literals must spell the same lines as recordTemplate, which addLine and
    // putPartialRecord use; a change to one needs the same change in the other.
    o = copy(o, "0\r\nLINE\r\n8\r\n0\r\n10\r\n");
    o = copy(o, sx);
    o = copy(o, "\r\n20\r\n");
    o = copy(o, sy);
    o = copy(o, "\r\n30\r\n0.0\r\n11\r\n");
    o = copy(o, ex);
    o = copy(o, "\r\n21\r\n");
    o = copy(o, ey);
    o = copy(o, "\r\n31\r\n0.0\r\n");
    return o;
}

// The record into the output; false once the sink has refused a piece.
bool putRecord(Output& out, const NumberText& sx, const NumberText& sy, const NumberText& ex,
               const NumberText& ey) {
    char* o = out.reserveRecord();
    if (o == nullptr) return false;
    out.commit(writeRecord(o, sx, sy, ex, ey));
    return true;
}

// Writes a run of the given number of lines, one sample a record. At 16 lines a record, 40 lines
// are 2 whole records and 8 lines over, so a third sample is asked for and only the first 8 lines
// of its record are written.
void putRun(Output& out, const SampleTerms& terms, std::int32_t firstIndex, const DiagramPoint& firstPrevious,
            std::int64_t lines) {
    const std::int64_t records = lines / LineRecord::lines;
    const std::int64_t rest = lines % LineRecord::lines;
    NumberText sx, sy, ex, ey;
    sx.set(firstPrevious.X);
    sy.set(firstPrevious.Y);
    std::int64_t k = 0;
    forEachSample(terms, firstIndex, firstIndex + records + (rest > 0 ? 1 : 0), [&](const MomentSample& s) {
        const DiagramPoint p = diagramPoint(s);
        if (k++ == records) {
            // Past the whole records: the lines cut off within one.
            putPartialRecord(out, rest, sx, sy, p);
            return false;
        }
        ex.set(p.X);
        ey.set(p.Y);
        if (!putRecord(out, sx, sy, ex, ey)) return false;
        // This record's end is the next one's start.
        std::swap(sx, ex);
        std::swap(sy, ey);
        return true;
    });
}

}  // namespace

void DxfNumberText::set(double v) {
    std::int64_t count;
    // The quick conversion is tried first; where it declines, CurrencyFromReal gives the count or
    // throws, and then the old text and size are still in place.
    if (!currencyCountOfDouble(v, count)) count = CurrencyFromReal(Ext(v)).count;
    size = writeCurrencyText(Currency{count}, separator, text);
}

// ---- building ----

void DxfDocument::clear() {
    chunks_.clear();
    lineCount_ = 0;
    // With the run closed, the old nextIndex_ and runEnd_ are not looked at, so they need no
    // reset.
    runOpen_ = false;
}

// Gives the last chunk if it is text, else a new one. Any text closes the open run, so a later
// sample starts a chunk after it and the order of the lines holds.
DxfDocument::Literal& DxfDocument::literal() {
    runOpen_ = false;
    if (chunks_.empty() || !std::holds_alternative<Literal>(chunks_.back())) chunks_.emplace_back(Literal{});
    return std::get<Literal>(chunks_.back());
}

// The line must hold no line break of its own, since it is counted as one.
void DxfDocument::appendLiteral(std::string_view line) {
    std::string& text = literal().text;
    text.append(line);
    text.append("\r\n");
    ++lineCount_;
}

void DxfDocument::appendNumber(Ext v) {
    char buf[numberRoom];
    const std::size_t size = numberText(v, buf);  // throws before anything is appended
    appendLiteral(std::string_view(buf, size));
}

void DxfDocument::beginEntities() {
    for (const char* line : {"0", "SECTION", "2", "ENTITIES"}) appendLiteral(line);
}

void DxfDocument::endEntities() {
    for (const char* line : {"0", "ENDSEC", "0", "EOF"}) appendLiteral(line);
}

// The numbers are converted one by one as their lines come, so one out of range throws midway and
// leaves the lines before it in the document: 11 of them when endX fails.
void DxfDocument::addLine(Ext startX, Ext startY, Ext endX, Ext endY) {
    for (std::int64_t k = 0; k < LineRecord::lines; ++k) {
        if (k == LineRecord::startX) appendNumber(startX);
        else if (k == LineRecord::startY) appendNumber(startY);
        else if (k == LineRecord::endX) appendNumber(endX);
        else if (k == LineRecord::endY) appendNumber(endY);
        else appendLiteral(recordTemplate[k]);
    }
}

bool DxfDocument::sameInputs(const BeamInputs& a, const BeamInputs& b) {
    return sameBits(a.L, b.L) && sameBits(a.Q, b.Q) && sameBits(a.Ms, b.Ms) && sameBits(a.Ts, b.Ts);
}

// Adds the record from the previous sample to sample i, by lengthening the open run if it can. The
// current point is not stored in the run but sampled again on writing, so it must be exactly the
// sample at i.
void DxfDocument::addSampleLineSlowly(const BeamInputs& in, std::int32_t i, const DiagramPoint& previous,
                                      const DiagramPoint& current) {
    // Checking this in every build would sample the moment twice per record.
    assert(samePoint(current, pointOf(SampleTerms(in), i)));
    // runOpen_ must be tested first: only then is the last chunk sure to be a run, as std::get
    // requires. After index 41 only 42 goes on with the run; 43 starts another.
    const bool extends = runOpen_ && i == nextIndex_ && samePoint(previous, runEnd_) &&
                         sameInputs(in, std::get<SampleRun>(chunks_.back()).in);
    if (!extends) {
        // A run starts from numbers known to have a text; otherwise the
        // record goes in as text and fails where its number does.
        try {
            CurrencyFromReal(Ext(previous.X));
            CurrencyFromReal(Ext(previous.Y));
        } catch (const Error&) {
            // addLine meets the same failing number and throws from there, leaving 5 lines if X
            // fails and 7 if Y does.
            addLine(Ext(previous.X), Ext(previous.Y), Ext(current.X), Ext(current.Y));
            return;
        }
        SampleRun run;
        run.in = in;
        run.firstIndex = i;
        run.firstPrevious = previous;
        chunks_.emplace_back(run);
    }
    // Taken only after the possible emplace_back, which may move the chunks and leave an earlier
    // reference dangling.
    SampleRun& run = std::get<SampleRun>(chunks_.back());
    // Each end number is checked when its line is reached; a failure leaves
    // the lines before it in the document.
    auto reach = [&](std::int64_t offset, double v) {
        try {
            CurrencyFromReal(Ext(v));
        } catch (...) {
            // The run now ends within a record. It is closed as well, because a further record
            // would be counted from the cut and shift every line after it.
            run.lines += offset;
            lineCount_ += offset;
            runOpen_ = false;
            throw;
        }
    };
    // X comes before Y as in the record, and the counts grow by a whole record only after both
    // have passed.
    reach(LineRecord::endX, current.X);
    reach(LineRecord::endY, current.Y);
    run.lines += LineRecord::lines;
    lineCount_ += LineRecord::lines;
    runOpen_ = true;
    // Widened before adding, so the largest 32-bit index does not overflow.
    nextIndex_ = std::int64_t{i} + 1;
    runEnd_ = current;
}

// ---- writing ----

bool DxfDocument::writeRaw(RawSink sink, void* context) const {
    if (lineCount_ == 0) return true;
    Output out(sink, context);
    for (const Chunk& chunk : chunks_) {
        if (const Literal* literal = std::get_if<Literal>(&chunk)) {
            out.put(literal->text);
        } else {
            const SampleRun& run = std::get<SampleRun>(chunk);
            putRun(out, SampleTerms(run.in), run.firstIndex, run.firstPrevious, run.lines);
        }
        if (!out.ok()) return false;
    }
    // The last bytes are still in the buffer, so the result is known only after this.
    out.flush();
    return out.ok();
}

// Writes the next part from the given position and leaves there the place for the next call; the
// document must not change in between. A text chunk costs one record of the budget whatever its
// length, and a budget below 1 counts as 1 so that each call moves on.
bool DxfDocument::writePartRaw(WritePosition& at, std::int64_t records, RawSink sink, void* context) const {
    Output out(sink, context);
    std::int64_t budget = records < 1 ? 1 : records;
    while (at.chunk < chunks_.size() && budget > 0 && out.ok()) {
        const Chunk& chunk = chunks_[at.chunk];
        if (const Literal* literal = std::get_if<Literal>(&chunk)) {
            out.put(literal->text);
            --budget;
            ++at.chunk;
            continue;
        }
        const SampleRun& run = std::get<SampleRun>(chunk);
        const SampleTerms terms(run.in);
        const std::int64_t total = run.lines / LineRecord::lines;
        // A run of 100 records with a budget of 40 goes out as 40, 40 and 20.
        const std::int64_t take = std::min(budget, total - at.record);
        // A record starts where the one before it ended: the sample before.
        const DiagramPoint start =
            at.record == 0 ? run.firstPrevious : pointOf(terms, run.firstIndex + at.record - 1);
        // Also true for a run with no whole record: take is 0, its cut lines are written and the
        // chunk is passed.
        const bool last = at.record + take == total;
        putRun(out, terms, static_cast<std::int32_t>(run.firstIndex + at.record), start,
               take * LineRecord::lines + (last ? run.lines % LineRecord::lines : 0));
        budget -= take;
        at.record += take;
        if (last) {
            ++at.chunk;
            at.record = 0;
        }
    }
    out.flush();
    // The position has moved on even if the sink refused, so a failed part cannot be repeated from
    // it.
    return out.ok();
}

// An upper estimate in bytes for one part: all the text chunks, whichever the part reaches, the
// records at their longest, and one more for a record cut short.
std::uint64_t DxfDocument::partRoom(std::int64_t records) const {
    std::uint64_t literals = 0;
    for (const Chunk& chunk : chunks_) {
        if (const Literal* literal = std::get_if<Literal>(&chunk)) literals += literal->text.size();
    }
    const std::uint64_t most = std::numeric_limits<std::uint64_t>::max();
    const std::uint64_t whole = records < 1 ? 1 : static_cast<std::uint64_t>(records);
    const std::uint64_t fixed = LineRecord::longestText + literals;
    // Dividing tests the size without computing a product that could wrap; a count too large gives
    // the greatest value instead.
    if (whole > (most - fixed) / LineRecord::longestText) return most;
    return whole * LineRecord::longestText + fixed;
}

std::string DxfDocument::text() const {
    std::string text;
    write([&text](const char* data, std::size_t size) {
        text.append(data, size);
        return true;
    });
    return text;
}

std::vector<std::string> DxfDocument::lines() const {
    const std::string all = text();
    std::vector<std::string> result;
    result.reserve(static_cast<std::size_t>(lineCount_));
    std::size_t begin = 0;
    while (begin < all.size()) {
        // Each line was written with its own CR LF, so one is found every time and the loop ends
        // at the text's size, with no empty last entry.
        const std::size_t end = all.find("\r\n", begin);
        result.emplace_back(all, begin, end - begin);
        begin = end + 2;
    }
    return result;
}

// ---- streaming ----

struct DxfStream::State {
    State(RawSink sink, void* context) : out(sink, context) {}
    Output out;
    NumberText sx, sy, ex, ey;  // the last record's end is the next one's start
};

// Opens the section and puts the start at 0, 0, so the first sample's record begins at the origin.
DxfStream::DxfStream(RawSink sink, void* context) : state_(std::make_unique<State>(sink, context)) {
    state_->out.put("0\r\nSECTION\r\n2\r\nENTITIES\r\n");
    state_->sx.set(0);
    state_->sy.set(0);
}

// Defined here, where State is complete, as its unique_ptr needs. It sends nothing: bytes still
// buffered are lost without flush or finish.
DxfStream::~DxfStream() = default;

// Both numbers are converted before anything is written, so one that throws leaves no half record.
// Once the sink has refused, samples are dropped unconverted.
void DxfStream::addSample(const DiagramPoint& current) {
    State& s = *state_;
    if (!s.out.ok()) return;
    s.ex.set(current.X);
    s.ey.set(current.Y);
    putRecord(s.out, s.sx, s.sy, s.ex, s.ey);
    std::swap(s.sx, s.ex);
    std::swap(s.sy, s.ey);
}

// Appends records made apart and takes over their last end, so addSample or finish goes on from
// there. They must have been restarted from this stream's last point; that is not checked here.
void DxfStream::addRecords(const DxfRecords& records) {
    if (records.used_ == 0) return;
    State& s = *state_;
    s.out.put(records.text());
    s.sx = records.sx_;
    s.sy = records.sy_;
}

// Growing discards the records already held, so this belongs before restart and add.
void DxfRecords::reserve(std::size_t records) {
    const std::size_t room = records * Output::recordRoom;
    if (size_ >= room) return;
    buffer_.reset(new char[room]);
    size_ = room;
    used_ = 0;
}

void DxfRecords::restart(const DiagramPoint& previous) {
    used_ = 0;
    sx_.set(previous.X);
    sy_.set(previous.Y);
}

void DxfRecords::add(const DiagramPoint& current) {
    if (size_ - used_ < Output::recordRoom) {
        // The added record's room lets growth begin from nothing: 0 bytes become 185, then 555.
        const std::size_t size = size_ * 2 + Output::recordRoom;
        std::unique_ptr<char[]> larger(new char[size]);
        std::memcpy(larger.get(), buffer_.get(), used_);
        buffer_ = std::move(larger);
        size_ = size;
    }
    NumberText ex, ey;
    ex.set(current.X);
    ey.set(current.Y);
    // Read after the growth above, which replaces the buffer.
    char* begin = buffer_.get();
    used_ = static_cast<std::size_t>(writeRecord(begin + used_, sx_, sy_, ex, ey) - begin);
    sx_ = ex;
    sy_ = ey;
}

void DxfStream::flush() { state_->out.flush(); }

bool DxfStream::ok() const { return state_->out.ok(); }

// Closes the outline with a line from the last sample to Y = 0 at the same X, then draws the axis
// from the origin to axisEnd. It comes after the last sample, and ok tells whether the sink took
// everything.
void DxfStream::finish(Ext axisEnd) {
    State& s = *state_;
    NumberText zero, end;
    zero.set(0);
    // Made from the Ext itself, since set takes a double and could round it first. It throws
    // before any closing line is written.
    end.size = numberText(axisEnd, end.text);
    putRecord(s.out, s.sx, s.sy, s.sx, zero);
    putRecord(s.out, zero, zero, end, zero);
    s.out.put("0\r\nENDSEC\r\n0\r\nEOF\r\n");
    s.out.flush();
}

// ---- saving ----

void DxfDocument::saveToFile(const std::string& path) const {
    // The text goes to the sink in pieces as it is made, so it is never built as one string.
    saveFile(
        path, [this](const ByteSink& sink) { return write(sink); }, SaveMessages::plainDxf);
}

}  // namespace menutrave
