// The annotated drawing's scale and texts, read from the document's own
// group codes; the layout is read back by ezdxf in annotated_readback.py.
#include "diagram/annotated_dxf.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "calc/error.h"
#include "support/error_message.h"

namespace menutrave {
namespace {

struct Text {
    std::string layer, value;
    double height = 0;
};

// The TEXT entities, their strings from ANSI_1252 back to UTF-8.
std::vector<Text> textsOf(const std::string& dxf) {
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < dxf.size();) {
        const std::size_t end = dxf.find("\r\n", at);
        lines.push_back(dxf.substr(at, end - at));
        at = end + 2;
    }
    std::vector<Text> texts;
    bool inText = false;
    for (std::size_t i = 0; i + 1 < lines.size(); i += 2) {
        const std::string &code = lines[i], &value = lines[i + 1];
        if (code == "0") {
            inText = value == "TEXT";
            if (inText) texts.emplace_back();
            continue;
        }
        if (!inText) continue;
        if (code == "8") texts.back().layer = value;
        if (code == "40") texts.back().height = std::stod(value);
        if (code == "1") {
            for (const char c : value) {
                const unsigned char b = static_cast<unsigned char>(c);
                if (b < 0x80) {
                    texts.back().value += c;
                } else {
                    texts.back().value += static_cast<char>(0xC0 | (b >> 6));
                    texts.back().value += static_cast<char>(0x80 | (b & 0x3F));
                }
            }
        }
    }
    return texts;
}

bool has(const std::vector<Text>& texts, const std::string& value) {
    for (const Text& t : texts)
        if (t.value == value) return true;
    return false;
}

const AnnotatedInputs initial{{4.6, 70.75, 37.31, 129.19}, 191.59, 196.26, ',', 50};

TEST(DrawingScale, ReadsAWholeNumberOrOneToN) {
    const std::pair<const char*, int> accepted[] = {{"50", 50},     {"1:50", 50}, {"1", 1},      {"1:1", 1},
                                                    {"1000", 1000}, {"020", 20},  {"1:200", 200}};
    for (const auto& [text, scale] : accepted) EXPECT_EQ(drawingScale(text), scale) << text;
    for (const char* text : {"0", "1:0", "1001", "-50", "+50", "50,5", "50.5", "", "1:", " 50", "50 ",
                             "1:50:1", "2:50", "abc", "99999999999", "1/50"}) {
        EXPECT_EQ(testing::failureOf([&] { drawingScale(text); }),
                  messages::badDrawingScale(text, largestDrawingScale))
            << text;
    }
    EXPECT_EQ(messages::badDrawingScale("0", 1000),
              "scala del disegno \"0\" non valida: indicare un numero intero da 1 a 1000, come 50 per 1:50");
}

// 2,5 mm on paper: at 1:N, 0,25·N centimetres, the drawing's unit.
TEST(AnnotatedDxf, TextsAreTwoAndAHalfMillimetresOnPaperAtTheScale) {
    for (int scale : {1, 20, 50, 100, 1000}) {
        AnnotatedInputs inputs = initial;
        inputs.scale = scale;
        const std::vector<Text> texts = textsOf(annotatedDxfText(inputs));
        ASSERT_GT(texts.size(), 10u);
        int titles = 0;
        for (const Text& t : texts) {
            if (t.height == 0.375 * scale) {
                ++titles;
                continue;
            }
            EXPECT_EQ(t.height, 0.25 * scale) << t.value;
        }
        EXPECT_EQ(titles, 1);
        EXPECT_TRUE(
            has(texts, "Scala 1:" + std::to_string(scale) +
                           ", testi alti 2,5 mm; unità del disegno: x in cm lungo la trave (1 m = 100)"));
    }
}

TEST(AnnotatedDxf, NumbersWithTheUsersSeparatorAndUnitsAsWritten) {
    for (const char separator : {',', '.'}) {
        AnnotatedInputs inputs = initial;
        inputs.separator = separator;
        const std::vector<Text> texts = textsOf(annotatedDxfText(inputs));
        const std::string s(1, separator);
        EXPECT_TRUE(has(texts, "Mmax = 80" + s + "6409 kN·m in x = 1" + s + "826 m"));
        EXPECT_TRUE(has(texts, "x = 3" + s + "3358 m"));
        for (const Text& t : texts) {
            const char other = separator == ',' ? '.' : ',';
            for (std::size_t k = 1; k + 1 < t.value.size(); ++k) {
                EXPECT_FALSE(t.value[k] == other &&
                             std::isdigit(static_cast<unsigned char>(t.value[k - 1])) &&
                             std::isdigit(static_cast<unsigned char>(t.value[k + 1])))
                    << t.value;
            }
            for (const char* wrong : {"KN", "metri", "*m", "KN*m"})
                EXPECT_EQ(t.value.find(wrong), std::string::npos) << t.value;
        }
    }
    // Coordinates keep the full stop whatever the separator.
    EXPECT_NE(annotatedDxfText(initial).find("\r\n20\r\n37.31\r\n"), std::string::npos);
}

// Ms = 0: one text at the support says both that M(0) = 0 and that M is
// zero there; the hogging minimum is written, inside the span or at an end.
TEST(AnnotatedDxf, OneTextForAZeroAtASupportAndTheHoggingMinimumWritten) {
    struct Case {
        BeamInputs in;
        std::vector<std::string> present, absent;
    };
    const Case cases[] = {
        {{5, -10, 0, -25},
         {"M(0) = 0 kN·m (nullo)", "M(L) = 0 kN·m (nullo)", "Mmin = -31,25 kN·m in x = 2,5 m"},
         {"M(0) = 0 kN·m", "M = 0 in x = 0 m", "M = 0 in x = 5 m"}},
        {{5, 10, 0, 18.75},
         {"M(0) = 0 kN·m (nullo)", "M = 0 in x = 3,75 m", "x = 3,75 m", "M(L) = -31,25 kN·m = Mmin"},
         {"M = 0 in x = 0 m", "x = 0 m"}},
        {{4.6, 70.75, 37.31, 129.19}, {"M(0) = -37,31 kN·m", "M(L) = -191,571 kN·m = Mmin"}, {}},
        {{4, 5, 40, 10},
         {"M = 0: in nessun punto della campata", "M(0) = -40 kN·m = Mmin", "M(L) = -40 kN·m"},
         {}},
    };
    for (const Case& c : cases) {
        const std::vector<Text> texts =
            textsOf(annotatedDxfText({c.in, std::nullopt, std::nullopt, ',', 50}));
        for (const std::string& p : c.present) EXPECT_TRUE(has(texts, p)) << c.in.L << " " << p;
        for (const std::string& a : c.absent) EXPECT_FALSE(has(texts, a)) << c.in.L << " " << a;
    }
}

TEST(AnnotatedDxf, ExactValuesLeadTheTitleBlock) {
    const std::string dxf = annotatedDxfText(initial);
    const std::vector<Text> texts = textsOf(dxf);
    ASSERT_GE(texts.size(), 2u);
    // Written bottom line first: the title, then the exact values, stand at the top.
    std::size_t title = 0, values = 0, inputs = 0;
    for (std::size_t k = 0; k < texts.size(); ++k) {
        if (texts[k].value.rfind("menutrave - ", 0) == 0) title = k;
        if (texts[k].value.rfind("Valori esatti: ", 0) == 0) values = k;
        if (texts[k].value.rfind("Dati: ", 0) == 0) inputs = k;
    }
    EXPECT_GT(title, values);
    EXPECT_GT(values, inputs);
    EXPECT_NE(dxf.find("$DWGCODEPAGE\r\n3\r\nANSI_1252\r\n"), std::string::npos);
}

// The project data head the title block, one line each; a line break typed
// in one cannot end its group in the file.
TEST(AnnotatedDxf, ProjectDataUnderTheTitleOnOneLineEach) {
    AnnotatedInputs inputs = initial;
    inputs.project = {"Opera: Scuola\r\nmedia", "Progettista: Ing. Rossi"};
    const std::string dxf = annotatedDxfText(inputs);
    const std::vector<Text> texts = textsOf(dxf);
    EXPECT_TRUE(has(texts, "Opera: Scuola  media"));
    EXPECT_TRUE(has(texts, "Progettista: Ing. Rossi"));
    EXPECT_EQ(dxf.find("Scuola\r\n"), std::string::npos);
    std::size_t title = 0, opera = 0, values = 0;
    for (std::size_t k = 0; k < texts.size(); ++k) {
        if (texts[k].value.rfind("menutrave - ", 0) == 0) title = k;
        if (texts[k].value.rfind("Opera: ", 0) == 0) opera = k;
        if (texts[k].value.rfind("Valori esatti: ", 0) == 0) values = k;
    }
    EXPECT_GT(title, opera);  // written bottom line first
    EXPECT_GT(opera, values);
}

// With an envelope the drawing tells it, not the row it was given: the
// extremes and zeros with their rows, a legend in the palette's colours, and
// no outline or value of the row.
TEST(AnnotatedDxf, AnEnvelopesDrawingTellsTheEnvelope) {
    AnnotatedInputs inputs{{5, 0, 0, 0}, std::nullopt, std::nullopt, ',', 50};
    EnvelopeCurves e;
    e.x = {0, 2.5, 5};
    e.Mmax = {-62.5, 40.625, -62.5};
    e.Mmin = {-93.75, -6.25, -93.75};
    e.Vmax = {93.75, 6.25, -50};
    e.Vmin = {50, -6.25, -93.75};
    e.rows = 4;
    e.sagging = EnvelopeValue{Ext(2.5), Ext(40.625), "campata"};
    e.hogging = EnvelopeValue{Ext(0.0), Ext(-93.75), "sinistra"};
    e.shearMax = {Ext(0.0), Ext(93.75), "sinistra"};
    e.shearMin = {Ext(5), Ext(-93.75), "destra"};
    e.maxZeros = {Ext(0.9732), Ext(4.0268)};
    inputs.envelope = e;
    const std::string dxf = annotatedDxfText(inputs);
    const std::vector<Text> texts = textsOf(dxf);
    for (const char* text :
         {"menutrave - inviluppo delle combinazioni", "Inviluppo di 4 combinazioni, L = 5 m",
          "Mmax = 40,625 kN·m in x = 2,5 m (campata)", "Mmin = -93,75 kN·m in x = 0 m (sinistra)",
          "M massimo = 0 in x = 0,9732 m", "M massimo = 0 in x = 4,0268 m", "x = 4,0268 m",
          "Nulli della curva di M minimo (barre superiori): in nessun punto della campata",
          "Vmax = 93,75 kN in x = 0 m (sinistra)", "Vmin = -93,75 kN in x = 5 m (destra)"})
        EXPECT_TRUE(has(texts, text)) << text;
    for (const EnvelopeCurveStyle& style : envelopePalette) {
        EXPECT_TRUE(has(
            texts, std::string(style.caption) + ": layer " + style.layer + " (" + style.colour.name + ")"))
            << style.layer;
        EXPECT_NE(dxf.find(std::string("0\r\nLAYER\r\n2\r\n") + style.layer + "\r\n70\r\n0\r\n62\r\n" +
                           std::to_string(style.colour.aci) + "\r\n"),
                  std::string::npos)
            << style.layer;
        // The legend's stroke, beside the polyline.
        EXPECT_NE(dxf.find(std::string("0\r\nLINE\r\n8\r\n") + style.layer + "\r\n"), std::string::npos);
    }
    for (const Text& t : texts) {
        EXPECT_NE(t.value.rfind("Dati: ", 0), 0u) << t.value;
        EXPECT_NE(t.value.rfind("M(0) = ", 0), 0u) << t.value;
    }
    EXPECT_EQ(dxf.find("POLYLINE\r\n8\r\nMOMENTO\r\n"), std::string::npos);
    EXPECT_EQ(dxf.find("POLYLINE\r\n8\r\nTAGLIO\r\n"), std::string::npos);
}

}  // namespace
}  // namespace menutrave
