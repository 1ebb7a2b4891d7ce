// Who and what a calculation is for: typed once, kept with the beam's data,
// printed at the head of the report. Plain texts; each output escapes them
// in its own way (the report draws them, the saved file keeps them on one
// line).
#pragma once

#include <string>
#include <vector>

namespace menutrave {

struct ProjectData {
    std::string opera, elemento, combinazione, progettista;
};
inline bool operator==(const ProjectData& a, const ProjectData& b) {
    return a.opera == b.opera && a.elemento == b.elemento && a.combinazione == b.combinazione &&
           a.progettista == b.progettista;
}

namespace project {

struct Field {
    const char* key;      // in the saved file and as the batch command's option (--key)
    const char* caption;  // the dialog's and the report's
    std::string ProjectData::*text;
};

// The dialog where they are typed, in the window and on the page.
inline constexpr const char* dialogTitle = "Dati del progetto";
inline constexpr const char* dialogIntro =
    "Riportati in testa alla relazione di calcolo e salvati con i dati della trave.";

// In the dialog's, the file's and the report's order.
inline constexpr Field fields[] = {
    {"opera", "Opera", &ProjectData::opera},
    {"elemento", "Elemento strutturale", &ProjectData::elemento},
    {"combinazione", "Combinazione di carico", &ProjectData::combinazione},
    {"progettista", "Progettista", &ProjectData::progettista},
};

// "Caption: text", one a field that is not empty, in their order: for a
// drawing's title block.
inline std::vector<std::string> projectLines(const ProjectData& data) {
    std::vector<std::string> lines;
    for (const Field& f : fields)
        if (!(data.*f.text).empty()) lines.push_back(std::string(f.caption) + ": " + data.*f.text);
    return lines;
}

}  // namespace project

}  // namespace menutrave
