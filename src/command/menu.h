// The window's menu bar, one table for the desktop window and the page: the
// menus and their entries in order, with separators, each entry's object
// name, caption (with its mnemonic after '&'), shortcut and command.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "command/program.h"

namespace menutrave::menu {

// What an entry runs. The first seven are also the context menu's.
enum Command {
    controlli,
    relazione,
    dxfQuotato,
    tabella,
    salvaDati,
    apriDati,
    copiaRisultati,
    esportaDxf,
    esci,
    calcola,
    equilibrio,
    datiProgetto,
    guida,
    informazioni,
    combinazioni,
    commandCount
};

struct Menu {
    const char* objectName;
    const char* title;
};

inline constexpr const char* barName = "barraMenu";

inline constexpr Menu menus[] = {
    {"menuFile", "&File"},
    {"menuCalcolo", "&Calcolo"},
    {"menuAiuto", "&?"},
};

// One row of a menu; a row without an object name is a separator.
struct Entry {
    std::size_t menu;  // index into menus
    const char* objectName;
    const char* caption;
    // In Qt's portable form ("Ctrl+Shift+E"); empty for none.
    const char* shortcut;
    Command command;
};

inline constexpr Entry entries[] = {
    {0, "azioneApriDati", "&Apri dati\u2026", "Ctrl+O", apriDati},
    {0, "azioneSalvaDati", "&Salva dati\u2026", "Ctrl+S", salvaDati},
    {0, nullptr, nullptr, nullptr, commandCount},
    {0, "azioneEsportaDxf", "&Esporta DXF\u2026", "Ctrl+Shift+E", esportaDxf},
    {0, "azioneDxfQuotato", "DXF &quotato\u2026", "Ctrl+E", dxfQuotato},
    {0, "azioneTabella", "&Tabella CSV\u2026", "Ctrl+T", tabella},
    {0, "azioneRelazione", "&Relazione PDF\u2026", "Ctrl+P", relazione},
    {0, nullptr, nullptr, nullptr, commandCount},
    {0, "azioneEsci", "Es&ci", "Ctrl+Q", esci},
    {1, "azioneCalcola", "&Calcola", "F9", calcola},
    {1, "azioneControlli", "C&ontrolli\u2026", "Ctrl+K", controlli},
    {1, "azioneCombinazioni", "Com&binazioni\u2026", "", combinazioni},
    {1, nullptr, nullptr, nullptr, commandCount},
    {1, "azioneEquilibrio", "&Ts e Td dall'equilibrio", "", equilibrio},
    {1, "azioneCopiaRisultati", "Co&pia risultati", "Ctrl+C", copiaRisultati},
    {1, nullptr, nullptr, nullptr, commandCount},
    {1, "azioneDatiProgetto", "&Dati del progetto\u2026", "", datiProgetto},
    {2, "azioneGuida", "&Guida", "F1", guida},
    {2, "azioneInformazioni", "&Informazioni", "", informazioni},
};

inline constexpr bool isSeparator(const Entry& entry) { return entry.objectName == nullptr; }

// The entry that runs `command`; every command has exactly one.
inline const Entry& entryOf(Command command) {
    for (const Entry& e : entries)
        if (!isSeparator(e) && e.command == command) return e;
    return entries[0];  // unreachable: the table names every command
}

// A caption as read where no mnemonic is shown: without its '&' ("&&" is a
// literal one).
inline std::string plainCaption(std::string_view caption) {
    std::string plain;
    for (std::size_t k = 0; k < caption.size(); ++k) {
        if (caption[k] == '&' && k + 1 < caption.size()) ++k;
        plain += caption[k];
    }
    return plain;
}

inline std::string aboutText(std::string_view version) {
    return std::string(code::name) + " " + std::string(version) + "\n\n" + code::purpose +
           "\n\nLicenza: " + code::licence + ", " + code::licenceTerms;
}

}  // namespace menutrave::menu
