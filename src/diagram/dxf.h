// The DXF drawing document: ASCII DXF lines, saved with CR LF.
//
// A calculation appends one 16-line record per sample, so a long span would
// hold gigabytes of text. Consecutive sample records are kept as the run of
// samples that produces them and turned into text only when saved; the saved
// bytes are those of the lines as appended.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "calc/currency.h"
#include "calc/extended.h"
#include "calc/moment.h"

namespace menutrave {

// One LINE record, 16 lines, group code and value in turn:
//
//    0 "0"   an entity follows      1 "LINE"
//    2 "8"   its layer follows      3 "0"     layer 0
//    4 "10"  start X follows        5 start X
//    6 "20"  start Y follows        7 start Y
//    8 "30"  start Z follows        9 "0.0"   always this literal
//   10 "11"  end X follows         11 end X
//   12 "21"  end Y follows         13 end Y
//   14 "31"  end Z follows         15 "0.0"
//
// The four numbers are RealText with a full stop. Offsets count from 0.
struct LineRecord {
    static constexpr std::int64_t lines = 16;
    static constexpr std::int64_t startX = 5;
    static constexpr std::int64_t startY = 7;
    static constexpr std::int64_t endX = 11;
    static constexpr std::int64_t endY = 13;
    // Bytes of the fixed lines with every line's CR LF, and of a whole record
    // at most: what a buffer for a number of records must hold.
    static constexpr std::size_t fixedText = 57;
    static constexpr std::size_t longestText = fixedText + 4 * longestCurrencyText;
};

class DxfDocument {
public:
    void clear();
    void beginEntities();
    // One LINE record; each number's text is made when its line is reached,
    // so a number out of the Currency range throws with the lines before it
    // already appended.
    void addLine(Ext startX, Ext startY, Ext endX, Ext endY);
    // The same lines as addLine(previous.X, previous.Y, current.X,
    // current.Y). `current` must be diagramPoint(sampleAt(in, i)): a record
    // kept as part of a run is written from the sample again. Any `previous`
    // will do; the calculate command's is the point before ((0, 0) for i = 0).
    void addSampleLine(const BeamInputs& in, std::int32_t i, const DiagramPoint& previous,
                       const DiagramPoint& current) {
        // Nearly every call is the next record of the open run: inline, that
        // costs a few compares.
        if (runOpen_ && i == nextIndex_ && previous.X == runEnd_.X && previous.Y == runEnd_.Y &&
            (surelyFitsCurrency(current.X) || fitsCurrency(Ext(current.X))) &&
            (surelyFitsCurrency(current.Y) || fitsCurrency(Ext(current.Y)))) {
            SampleRun& run = *std::get_if<SampleRun>(&chunks_.back());
            if (sameInputs(in, run.in)) {
                run.lines += LineRecord::lines;
                lineCount_ += LineRecord::lines;
                nextIndex_ = std::int64_t{i} + 1;
                runEnd_ = current;
                return;
            }
        }
        addSampleLineSlowly(in, i, previous, current);
    }
    void endEntities();

    // Throws as addSampleLine does for the record that ends at `current`
    // after one that ended where it starts, without keeping anything: for a
    // calculation that draws nothing and must fail where a drawing fails.
    static void checkSampleEnd(const DiagramPoint& current) {
        if (!surelyFitsCurrency(current.X)) CurrencyFromReal(Ext(current.X));
        if (!surelyFitsCurrency(current.Y)) CurrencyFromReal(Ext(current.Y));
    }

    std::int64_t lineCount() const { return lineCount_; }
    bool empty() const { return lineCount_ == 0; }

    // Every line followed by CR LF, in order. Calls sink(data, size) with
    // pieces of the text; the sink returns false to stop.
    template <class Sink>
    bool write(Sink&& sink) const;

    // Where a write in parts has got to; a new one is at the start.
    struct WritePosition {
        std::size_t chunk = 0;
        std::int64_t record = 0;  // within a run of sample records
    };
    // The text from `at` on, up to about `records` sample records (at least
    // one line), to the sink; moves `at` past what was written. For a writer
    // that must wait between parts: the whole text is the parts in order.
    template <class Sink>
    bool writePart(WritePosition& at, std::int64_t records, Sink&& sink) const;
    bool finished(const WritePosition& at) const { return at.chunk >= chunks_.size(); }
    // Bytes that any part of `records` records fits in: as many whole
    // records at their longest, one cut short, and every literal line.
    std::uint64_t partRoom(std::int64_t records) const;

    // The whole text in memory: for tests and small documents.
    std::string text() const;
    std::vector<std::string> lines() const;

    // Writes the text to path. Throws Error("Cannot create file ...") or
    // Error("Stream write error"); an existing file there is replaced only
    // once every byte is written.
    void saveToFile(const std::string& path) const;

private:
    // Lines appended one by one, each already followed by CR LF.
    struct Literal {
        std::string text;
    };
    // Records of consecutive samples of one beam, regenerated when written.
    struct SampleRun {
        BeamInputs in;
        std::int32_t firstIndex = 0;
        DiagramPoint firstPrevious;
        std::int64_t lines = 0;  // LineRecord::lines per record, plus a partial one
    };
    using Chunk = std::variant<Literal, SampleRun>;
    using RawSink = bool (*)(void* context, const char* data, std::size_t size);

    static bool sameInputs(const BeamInputs& a, const BeamInputs& b);
    void addSampleLineSlowly(const BeamInputs& in, std::int32_t i, const DiagramPoint& previous,
                             const DiagramPoint& current);
    bool writeRaw(RawSink sink, void* context) const;
    bool writePartRaw(WritePosition& at, std::int64_t records, RawSink sink, void* context) const;
    Literal& literal();
    void appendLiteral(std::string_view line);
    void appendNumber(Ext v);

    std::vector<Chunk> chunks_;
    std::int64_t lineCount_ = 0;
    // Where the next consecutive sample record may extend the last run.
    bool runOpen_ = false;
    std::int64_t nextIndex_ = 0;
    DiagramPoint runEnd_;
};

// A number's text in the drawing, RealText with a full stop, kept in an
// array of fixed size: a record copies whole arrays, which is faster.
struct DxfNumberText {
    char text[32];
    std::size_t size = 0;
    void set(double v);  // throws as CurrencyFromReal
    std::string_view view() const { return {text, size}; }
};

// Sample records made apart from the stream that writes them, so that the
// runs of samples of one pass can be turned into text on several threads
// and handed to the one stream in order (DxfStream::addRecords).
class DxfRecords {
public:
    // Room for `records` records at least, kept from one restart to the next.
    void reserve(std::size_t records);
    // Empties the text; the first record starts at `previous`.
    void restart(const DiagramPoint& previous);
    // The record from the point before to `current`, whose numbers fit the
    // Currency range.
    void add(const DiagramPoint& current);
    std::string_view text() const { return {buffer_.get(), used_}; }

private:
    friend class DxfStream;
    // Not cleared when made: a page of it costs only once written.
    std::unique_ptr<char[]> buffer_;
    std::size_t size_ = 0, used_ = 0;
    DxfNumberText sx_, sy_;  // the last record's end, the next one's start
};

// The text of a document that a calculation builds (its entities section:
// one record per sample from the point before, the closing line, the axis)
// made as the samples come and handed to a sink in pieces, so that a
// drawing saved at once costs no second pass and no memory per sample. The
// caller guarantees that every number fits the Currency range.
class DxfStream {
public:
    using RawSink = bool (*)(void* context, const char* data, std::size_t size);
    DxfStream(RawSink sink, void* context);
    ~DxfStream();
    DxfStream(const DxfStream&) = delete;
    DxfStream& operator=(const DxfStream&) = delete;

    // The record from the point before (0, 0 for the first) to this one.
    void addSample(const DiagramPoint& current);
    // The records made apart, as if their samples were added one by one.
    void addRecords(const DxfRecords& records);
    // The closing record down to the axis, the axis to axisEnd (100*L), the
    // section's end. Then ok() says whether the sink took every piece.
    void finish(Ext axisEnd);
    // Hands the sink the text held back so far, as after a pass that failed.
    void flush();
    bool ok() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

template <class Sink>
bool DxfDocument::write(Sink&& sink) const {
    using S = std::remove_reference_t<Sink>;
    return writeRaw(
        [](void* context, const char* data, std::size_t size) -> bool {
            return static_cast<bool>((*static_cast<S*>(context))(data, size));
        },
        const_cast<void*>(static_cast<const void*>(std::addressof(sink))));
}

template <class Sink>
bool DxfDocument::writePart(WritePosition& at, std::int64_t records, Sink&& sink) const {
    using S = std::remove_reference_t<Sink>;
    return writePartRaw(
        at, records,
        [](void* context, const char* data, std::size_t size) -> bool {
            return static_cast<bool>((*static_cast<S*>(context))(data, size));
        },
        const_cast<void*>(static_cast<const void*>(std::addressof(sink))));
}

}  // namespace menutrave
