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
    // The analysis that gave the end actions, and where and in which role
    // the designer signs.
    std::string origine, ruolo, luogo;
};
inline bool operator==(const ProjectData& a, const ProjectData& b) {
    return a.opera == b.opera && a.elemento == b.elemento && a.combinazione == b.combinazione &&
           a.progettista == b.progettista && a.origine == b.origine && a.ruolo == b.ruolo &&
           a.luogo == b.luogo;
}

namespace project {

// Where the report prints a field: in the identification at its head, or
// in the signature block at its end.
enum class Place { head, signature };

struct Field {
    const char* key;      // in the saved file and as the batch command's option (--key)
    const char* caption;  // the dialog's and the report's
    std::string ProjectData::*text;
    Place place;
};

// The dialog where they are typed, in the window and on the page.
inline constexpr const char* dialogTitle = "Dati del progetto";
inline constexpr const char* dialogIntro =
    "Riportati in testa alla relazione di calcolo e salvati con i dati della trave.";

// In the dialog's, the file's and the report's order.
inline constexpr Field fields[] = {
    {"opera", "Opera", &ProjectData::opera, Place::head},
    {"elemento", "Elemento strutturale", &ProjectData::elemento, Place::head},
    {"combinazione", "Combinazione di carico", &ProjectData::combinazione, Place::head},
    {"origine", "Origine delle azioni di estremit\u00e0", &ProjectData::origine, Place::head},
    {"progettista", "Progettista", &ProjectData::progettista, Place::head},
    {"ruolo", "Ruolo del progettista", &ProjectData::ruolo, Place::signature},
    {"luogo", "Luogo", &ProjectData::luogo, Place::signature},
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
