// The form's tables, its one reading of the typed texts, and the results one
// calculation gives beside what it shows.
#include "command/form.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "calc/exact.h"
#include "command/calculate.h"
#include "support/default_inputs.h"
#include "support/error_message.h"

namespace menutrave {
namespace {

using testing::spanTexts;

// Ties the tables together in both directions: each field must have one caption and one unit label
// and each result its own labels, and then each label other than the credit must point back to an
// entry that exists. Counting alone would miss a label whose `of` matches nothing.
TEST(Form, EveryLabelBelongsToAFieldOrResultThatHasItsCaptionAndUnit) {
    // One set takes the names of labels and fields together, so a label may not share a name with
    // a field any more than with another label.
    std::set<std::string> names;
    for (const form::Label& label : form::labels) EXPECT_TRUE(names.insert(label.name).second) << label.name;
    for (const form::Field& field : form::fields) EXPECT_TRUE(names.insert(field.name).second) << field.name;

    auto count = [](const char* of, form::Role role) {
        int n = 0;
        // `label.of` is tested for null before the string comparison, because building a
        // std::string from a null pointer is undefined behaviour. Each match adds 1 to n.
        for (const form::Label& label : form::labels)
            n += label.of && label.role == role && std::string(of) == label.of;
        return n;
    };
    for (const form::Field& field : form::fields) {
        EXPECT_EQ(count(field.name, form::Role::fieldCaption), 1) << field.name;
        EXPECT_EQ(count(field.name, form::Role::fieldUnit), 1) << field.name;
    }
    for (const form::Result& result : form::results) {
        EXPECT_EQ(count(result.name, form::Role::result), 1) << result.name;
        EXPECT_EQ(count(result.name, form::Role::resultCaption), 1) << result.name;
        // A result with no unit in its table must have no unit label either, so the expected count
        // is 0 there rather than 1.
        EXPECT_EQ(count(result.name, form::Role::resultUnit), result.unit ? 1 : 0) << result.name;
    }
    for (const form::Label& label : form::labels) {
        if (label.role == form::Role::credit) continue;
        const bool ofField = label.role == form::Role::fieldCaption || label.role == form::Role::fieldUnit;
        EXPECT_TRUE(ofField ? form::fieldNamed(label.of) != nullptr : form::resultNamed(label.of) != nullptr)
            << label.name;
    }
}

TEST(Form, ANewWindowsTexts) {
    const TypedTexts initial = form::initialTexts();
    std::string shown;
    // `field.text` is a pointer to a member of TypedTexts, so the loop reaches each text through
    // the table and the expected string also fixes the order of the fields. The optional is
    // dereferenced unchecked: a new window must have a text for every field.
    for (const form::Field& field : form::fields)
        shown += field.symbol + ("=" + *(initial.*field.text)) + " ";
    EXPECT_EQ(shown, "L=4,6 Q=70,75 Ms=37,31 Md=191,59 Ts=129,19 Td=196,26 ");
    std::string captions;
    // Joined in table order, so moving a label in the table breaks this test as surely as
    // rewording one.
    for (const form::Label& label : form::labels) captions += form::labelText(label) + "|";
    EXPECT_EQ(
        captions,
        "luce L|carico Q|Ms|Md|Taglio Ts|Taglio Td|000,00|000,00|000,00|Momento in campata|"
        "Posizione da inizio trave|intervalli usati|metri|KN|KN*m|KN*m|KN|KN|"
        "Tarlemo               26-11-2008 |primo nullo|000,00|000,00|ultimo nullo|KN*m|metri|metri|metri|");
}

// A full-stop locale starts with texts it reads as the comma ones read under
// a comma locale; a comma locale sees the form's own texts.
TEST(Form, ANewWindowsTextsInTheLocalesSeparator) {
    const struct {
        char separator;
        const char* shown;
    } cases[] = {
        {',', "L=4,6 Q=70,75 Ms=37,31 Md=191,59 Ts=129,19 Td=196,26 "},
        {'.', "L=4.6 Q=70.75 Ms=37.31 Md=191.59 Ts=129.19 Td=196.26 "},
    };
    // The comma reading is the reference: "4,6" read with a comma and "4.6" read with a full stop
    // must give the same number, compared exactly.
    const FormReading comma = readForm(form::initialTexts(','), ',');
    for (const auto& c : cases) {
        const TypedTexts initial = form::initialTexts(c.separator);
        std::string shown;
        for (const form::Field& field : form::fields) {
            // The text given for a single field and the one in the whole set must agree, since
            // either can be asked for.
            EXPECT_EQ(form::initialText(field, c.separator), *(initial.*field.text)) << field.name;
            shown += field.symbol + ("=" + *(initial.*field.text)) + " ";
        }
        EXPECT_EQ(shown, c.shown);
        const FormReading reading = readForm(initial, c.separator);
        EXPECT_EQ(reading.L.value, comma.L.value) << c.separator;
        EXPECT_EQ(reading.Q.value, comma.Q.value) << c.separator;
        EXPECT_EQ(reading.Ms.value, comma.Ms.value) << c.separator;
        EXPECT_EQ(reading.Md.value, comma.Md.value) << c.separator;
        EXPECT_EQ(reading.Ts.value, comma.Ts.value) << c.separator;
        EXPECT_EQ(reading.Td.value, comma.Td.value) << c.separator;
        // Two empty optionals compare equal, so the comparisons above would also pass if neither
        // reading had a value. This line rules that out for L.
        EXPECT_TRUE(reading.L.value.has_value());
    }
    EXPECT_EQ(form::initialTexts().L, form::initialTexts(',').L);
}

// The two blocks differ on purpose. The exact maximum lies at 129,19/70,75 = 1,826 and is 80,6409,
// while the window has the largest sampled moment, 80,6404 at 1,83. M(L) is -191,571, worked out
// from L, Q, Ms and Ts, and not the typed Md of 191,59.
TEST(Form, CopiedResultsLeadWithTheExactValuesThenTheMoment) {
    MemoryWindow window;
    const Results results = calculate(testing::defaultInputs, ',', window);
    EXPECT_EQ(form::copiedResults(window.labels, &results.exact, ','),
              "Valori esatti\n"
              "massimo momento positivo\t80,6409\tkN\u00b7m\n"
              "ascissa del massimo momento positivo\t1,826\tm\n"
              "massimo momento negativo\t-191,571\tkN\u00b7m\n"
              "ascissa del massimo momento negativo\t4,6\tm\n"
              "nullo del momento\t0,3162\tm\n"
              "nullo del momento\t3,3358\tm\n"
              "M(0)\t-37,31\tkN\u00b7m\n"
              "V(0)\t129,19\tkN\n"
              "M(L)\t-191,571\tkN\u00b7m\n"
              "V(L)\t-196,26\tkN\n"
              "Valori mostrati nella finestra\n"
              "Momento in campata\t80,6404\tkN\u00b7m\n"
              "Posizione da inizio trave\t1,83\tm\n"
              "primo nullo\t0,31\tm\n"
              "ultimo nullo\t3,34\tm\n"
              "intervalli usati\t459\n");
    // Uplift, full stop: the missing sagging moment is said; fields that do
    // not read give no exact values, and say so.
    const ExactResults uplift = exactResults({5, -10, 0, -25});
    // M = 5x^2 - 25x has its minimum, -31.25, at 2.5 and never rises above 0 within the span, so
    // both sagging lines carry a dash in place of a number.
    const std::string text = form::copiedResults(ShownLabels{}, &uplift, '.');
    // rfind with position 0 can match only at the start, so this is a prefix test: the lines after
    // the two extremes are left unchecked.
    EXPECT_EQ(
        text.rfind("Valori esatti\nmassimo momento positivo\t\u2014\nascissa del massimo momento positivo\t"
                   "\u2014\nmassimo momento negativo\t-31.25\tkN\u00b7m\nascissa del massimo momento "
                   "negativo\t2.5\tm\n",
                   0),
        0u)
        << text;
    // A null pointer stands for fields that did not read. The second block is still written, from
    // the labels as they stand, here the 000,00 of a fresh ShownLabels.
    EXPECT_EQ(form::copiedResults(ShownLabels{}, nullptr, ','),
              "Valori esatti\n"
              "i dati non si leggono\t\u2014\n"
              "Valori mostrati nella finestra\n"
              "Momento in campata\t000,00\tkN\u00b7m\n"
              "Posizione da inizio trave\t000,00\tm\n"
              "primo nullo\t000,00\tm\n"
              "ultimo nullo\t000,00\tm\n"
              "intervalli usati\t000,00\n");
}

// A reading keeps the problem of each field apart, so one bad text does not hide the others. An
// absent text and an unreadable one differ: the first has `given` false and is reported as "non
// indicato", the second is quoted in its message.
TEST(FormReading, EachFieldReadOnceWithWhatIsWrong) {
    TypedTexts texts = form::initialTexts();
    texts.Q = "70.75";
    texts.Ms = "x";
    texts.Td.reset();
    const FormReading reading = readForm(texts, ',');
    EXPECT_EQ(reading.L.value, 4.6);
    EXPECT_EQ(reading.L.problem(), "");
    EXPECT_FALSE(reading.Q.value);
    EXPECT_EQ(reading.Q.problem(), "Q: '70.75' is not a valid floating point value");
    EXPECT_EQ(reading.Ms.problem(), "Ms: 'x' is not a valid floating point value");
    EXPECT_EQ(reading.Md.value, 191.59);
    EXPECT_FALSE(reading.Td.given);
    EXPECT_EQ(reading.Td.problem(), "Td non indicato");
    // The calculation stops at the first of L, Q, Ms and Ts that does not read.
    EXPECT_EQ(testing::failureOf([&] { reading.beamInputs(); }),
              "'70.75' is not a valid floating point value");

    texts = form::initialTexts();
    // Md does not enter beamInputs, so its bad text stops nothing. The missing Ts does, and there
    // it fails like an empty text, with '' in the message instead of the "non indicato" that
    // problem() gives.
    texts.Md = "no";
    texts.Ts.reset();
    EXPECT_EQ(testing::failureOf([&] { readForm(texts, ',').beamInputs(); }),
              "'' is not a valid floating point value");
}

// Every sample, in order, as the observer sees it.
struct Recorder final : SampleObserver {
    // Copies, so that the samples can still be examined once calculate has returned.
    std::vector<MomentSample> samples;
    void observe(const MomentSample& s) override { samples.push_back(s); }
};

TEST(Results, AreWhatTheWindowShowsAndWhatItSampled) {
    // Besides the ordinary spans, a zero and a negative one must also keep the labels, the sampled
    // values and the observer in agreement.
    for (const char* L : {"4,6", "0", "-0,01", "3,2", "12,34"}) {
        SCOPED_TRACE(L);
        TypedTexts texts = testing::defaultInputs;
        texts.L = L;
        MemoryWindow window;
        Recorder recorder;
        const Results results = calculate(texts, ',', window, &recorder);
        for (const form::Result& label : form::results)
            EXPECT_EQ(results.labels.*label.text, window.labels.*label.text) << label.name;
        // Fatal if the counts differ. The loop below then checks that the indices run 0, 1, 2 and
        // so on, with no sample skipped, repeated or out of order.
        ASSERT_EQ(static_cast<std::int64_t>(recorder.samples.size()), results.sampled.sampleCount);
        for (std::size_t k = 0; k < recorder.samples.size(); ++k)
            ASSERT_EQ(recorder.samples[k].i, static_cast<std::int32_t>(k));
        // The sampled numbers, written again with the same separator, must give the texts of the
        // labels, so no label can come from a different value.
        EXPECT_EQ(RealText(Ext(results.sampled.Mmax), ','), window.labels.Mcamptxt);
        // The position is compared only when a zero was found; without one there is no x to write.
        if (const auto& z = results.sampled.firstZero) {
            EXPECT_EQ(RealText(Ext(z->x), ','), window.labels.pntxt);
        }
        if (const auto& z = results.sampled.lastZero) {
            EXPECT_EQ(RealText(Ext(z->x), ','), window.labels.untxt);
        }

        // Without a window: the same results.
        const Results unseen = calculateResults(readForm(texts, ','), ',');
        for (const form::Result& label : form::results)
            EXPECT_EQ(unseen.labels.*label.text, results.labels.*label.text) << label.name;
        EXPECT_EQ(unseen.sampled.sampleCount, results.sampled.sampleCount);
    }
}

// The version without a window must give the same message, not merely fail as well. Two of the
// spans sit at the 32-bit limit: 100 L is 2147483647,5 for 21474836,475, just under 2^31, and
// exactly 2^31 for 21474836,48.
TEST(Results, WithoutAWindowFailWhereTheCommandFails) {
    // A row beyond 32 bits on the drawing, a DXF number beyond the Currency
    // range, a bar beyond its range, too many intervals, a field that does not
    // read.
    const TypedTexts cases[] = {
        [] {
            TypedTexts t = testing::defaultInputs;
            t.Q = "900000000000000";
            return t;
        }(),
        spanTexts("2000000", "900000000000000", "0", "0"),
        spanTexts("21474836,475", "1", "0", "0"),
        spanTexts("21474836,48", "1", "0", "0"),
        spanTexts("4,6", "1 0", "0", "0"),
    };
    for (const TypedTexts& texts : cases) {
        SCOPED_TRACE(*texts.L + " " + *texts.Q);
        MemoryWindow window;
        const std::string shown = testing::failureOf([&] { calculate(texts, ',', window); });
        // failureOf returns "(no error)" when nothing is thrown. Without this check, two runs that
        // both succeeded would compare equal and pass.
        EXPECT_NE(shown, "(no error)");
        EXPECT_EQ(testing::failureOf([&] { calculateResults(readForm(texts, ','), ','); }), shown);
    }
}

// The inputs are in the order L, Q, Ms, Ts. An empty extreme means that the moment never takes
// that sign: a moment of just 0, as at simple supports, counts as neither sagging nor hogging.
struct ExactCase {
    const char* name;
    BeamInputs in;
    std::optional<std::pair<double, double>> sagging, hogging;  // x, M
    // In ascending order, as they are compared one by one. A zero at a support counts too, hence
    // {0, 5} for the simply supported beam.
    std::vector<double> zeros;
    double M0, ML, V0, VL;
};

TEST(ExactResults, ExtremesZerosAndEnds) {
    const ExactCase cases[] = {
        // M = 25x - 5x^2: QL^2/8 at mid-span.
        {"simply supported", {5, 10, 0, 25}, std::pair{2.5, 31.25}, std::nullopt, {0, 5}, 0, 0, 25, -25},
        // Uplift: the same mirrored, a hogging interior minimum.
        {"uplift", {5, -10, 0, -25}, std::nullopt, std::pair{2.5, -31.25}, {0, 5}, 0, 0, -25, 25},
        // Fixed ends, M = 60x - 60 - 10x^2: QL^2/24 at mid-span, QL^2/12 at
        // both ends, the left one named.
        {"fixed ends",
         {6, 20, 60, 60},
         std::pair{3.0, 30.0},
         std::pair{0.0, -60.0},
         {3 - std::sqrt(3.0), 3 + std::sqrt(3.0)},
         -60,
         -60,
         60,
         -60},
        // No load: M = 5x - 10 is straight, its extremes at the ends.
        {"no load", {4, 0, 10, 5}, std::pair{4.0, 10.0}, std::pair{0.0, -10.0}, {2}, -10, 10, 5, 5},
        // Nothing: no extreme and no isolated zero.
        {"nothing", {3, 0, 0, 0}, std::nullopt, std::nullopt, {}, 0, 0, 0, 0},
    };
    for (const ExactCase& c : cases) {
        SCOPED_TRACE(c.name);
        const ExactResults r = exactResults(c.in);
        // Presence is asserted before the values are read, so that a missing extreme ends the test
        // instead of dereferencing an empty optional.
        ASSERT_EQ(r.sagging.has_value(), c.sagging.has_value());
        if (c.sagging) {
            EXPECT_EQ(r.sagging->x.store(), c.sagging->first);
            EXPECT_EQ(r.sagging->M.store(), c.sagging->second);
        }
        ASSERT_EQ(r.hogging.has_value(), c.hogging.has_value());
        if (c.hogging) {
            EXPECT_EQ(r.hogging->x.store(), c.hogging->first);
            EXPECT_EQ(r.hogging->M.store(), c.hogging->second);
        }
        ASSERT_EQ(r.zeroCount, static_cast<int>(c.zeros.size()));
        // The zeros of the fixed beam, 3 -+ sqrt(3), have no exact double, so they get a
        // tolerance. The other expected values are exactly representable and are compared for
        // equality.
        for (int k = 0; k < r.zeroCount; ++k) EXPECT_NEAR(r.zeros[k].store(), c.zeros[std::size_t(k)], 1e-14);
        EXPECT_EQ(r.M0.store(), c.M0);
        EXPECT_EQ(r.ML.store(), c.ML);
        EXPECT_EQ(r.V0.store(), c.V0);
        EXPECT_EQ(r.VL.store(), c.VL);
    }
}

}  // namespace
}  // namespace menutrave
