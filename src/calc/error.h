// Failures of the calculation and of the file writer: each carries the exact
// text the user is shown (before the error display's full-stop rule).
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace menutrave {

class Error : public std::runtime_error {
public:
    explicit Error(const std::string& message) : std::runtime_error(message), message_(message) {}
    // The whole text: a typed text quoted in it may hold a NUL, where what()
    // would stop.
    const std::string& message() const { return message_; }

private:
    std::string message_;
};

namespace messages {
inline std::string invalidFloat(const std::string& text) {
    return "'" + text + "' is not a valid floating point value";
}
inline std::string invalidInteger(const std::string& text) {
    return "'" + text + "' is not a valid integer value";
}
inline const char* const invalidOperation = "Invalid floating point operation";
inline std::string propertyOutOfRange(const std::string& className) {
    return className + " property out of range";
}
// The system's description of a failure as a message quotes it: without the
// blanks, control characters and full stops it ends with.
inline std::string trimmedReason(std::string description) {
    while (!description.empty()) {
        const unsigned char c = static_cast<unsigned char>(description.back());
        if (c > ' ' && c != '.' && c != 127) break;
        description.pop_back();
    }
    return description;
}
inline std::string cannotCreateFile(const std::string& path, const std::string& reason) {
    return "Cannot create file \"" + path + "\". " + reason;
}
inline const char* const streamWriteError = "Stream write error";
// The page's download, where the browser has no save picker, holds the whole
// file in memory: above `limitBytes` it is refused. The limit is said in MB of
// 10^6 bytes, as file managers count them, with a decimal comma.
inline std::string downloadTooLarge(std::int64_t limitBytes) {
    std::string megabytes = std::to_string(limitBytes / 1000000);
    if (const std::int64_t rest = limitBytes % 1000000; rest != 0) {
        std::string fraction = std::to_string(rest);
        fraction.insert(0, 6 - fraction.size(), '0');
        fraction.erase(fraction.find_last_not_of('0') + 1);
        megabytes += "," + fraction;
    }
    return "Il disegno supera " + megabytes +
           " MB, il massimo che la pagina sa scaricare in questo browser: per un disegno più grande "
           "usare il comando menutrave-calc --dxf FILE con gli stessi dati";
}

// Saving every other file (report, image, table, saved inputs, annotated
// drawing): the full path and the reason, in the window's own words.
inline std::string cannotCreateFileItalian(const std::string& path, const std::string& reason) {
    return "Impossibile creare il file \"" + path + "\": " + reason;
}
inline std::string cannotWriteFile(const std::string& path, const std::string& reason) {
    return "Impossibile scrivere il file \"" + path + "\": " + reason;
}
inline std::string sameFileTwice(const std::string& path) {
    return "Il file \"" + path + "\" è indicato per più di un salvataggio: nessun file è stato scritto";
}

// Why a file could not be saved; the system's own description stands in
// for any other reason.
namespace reason {
inline const char* const notFound = "la cartella o il file non esiste";
inline const char* const accessDenied = "permesso negato";
inline const char* const notPermitted = "operazione non permessa";
inline const char* const readOnly = "il disco è di sola lettura";
inline const char* const noSpace = "spazio esaurito sul disco";
inline const char* const quotaExceeded = "superata la quota di spazio concessa";
inline const char* const tooLarge = "il file è troppo grande";
inline const char* const isFolder = "è una cartella";
inline const char* const notFolder = "una parte del percorso non è una cartella";
inline const char* const nameTooLong = "nome troppo lungo";
inline const char* const invalidName = "nome non valido";
inline const char* const deviceError = "errore di lettura o scrittura sul dispositivo";
inline const char* const inUse = "il file è in uso da un altro programma";
inline const char* const linkLoop = "troppi collegamenti simbolici nel percorso";
inline const char* const otherDisk = "il file è su un altro disco";
inline const char* const tooManyOpen = "troppi file aperti";
inline const char* const noReader = "nessun programma legge da questa destinazione";
inline const char* const readerGone = "il programma che leggeva ha chiuso la destinazione";
inline const char* const alreadyExists = "esiste già un file con questo nome";
inline const char* const busy = "il file è occupato dal sistema";
inline const char* const noMemory = "memoria esaurita";
inline const char* const notSupported = "operazione non supportata";
// The file's content could not be made whole, whatever the system said.
inline const char* const incomplete = "il contenuto non è stato scritto per intero";
}  // namespace reason
// A file that only a rewrite in place can save, with nowhere to keep its
// earlier bytes until the new ones are whole.
inline std::string cannotKeepEarlierCopy(const std::string& path, const std::string& reason) {
    return "Impossibile salvare \"" + path +
           "\": il file va riscritto al suo posto, ma né la sua cartella né la cache dell'utente possono "
           "tenerne una copia finché non è completo (" +
           reason + "). Il file non è stato toccato";
}
// A rewrite in place cut short by the death of its writer, met at the next
// start: the file changed since, or a journal this program did not write.
inline std::string recoveryCopyKept(const std::string& path, const std::string& copy) {
    return "Il salvataggio di \"" + path +
           "\" si era interrotto e da allora il file è stato modificato, spostato o rimosso: non è stato "
           "toccato. Il contenuto che aveva prima di quel salvataggio è in \"" +
           copy + "\"";
}
inline std::string badRecoveryJournal(const std::string& journal, const std::string& aside) {
    return "Il registro di un salvataggio interrotto \"" + journal +
           "\" non è valido e non è stato usato: nessun file è stato toccato. Il registro è stato spostato "
           "in "
           "\"" +
           aside + "\"";
}
inline std::string moduleMissing(const std::string& path, const std::string& reason) {
    return "Impossibile caricare il modulo della relazione di calcolo \"" + path + "\": " + reason;
}
inline const char* const moduleNotOfThisProgram = "non appartiene a questa versione del programma";
inline const char* const moduleOfAnotherVersion = "appartiene a un'altra versione del programma";
inline std::string moduleWrongSize(std::uint64_t size, std::uint64_t expected) {
    return "il file è danneggiato: " + std::to_string(size) + " byte invece dei " + std::to_string(expected) +
           " installati; reinstallare il programma";
}
inline const char* const moduleAltered =
    "il file è danneggiato: il contenuto non è quello installato; reinstallare il programma";
inline std::string moduleRecordUnreadable(const std::string& recordPath) {
    return "manca o non si legge \"" + recordPath +
           "\", che ne descrive il contenuto; reinstallare il programma";
}
// Between the program and its report module, which must agree on the report's bytes.
inline std::string malformedReport(std::size_t at) {
    return "malformed report data at byte " + std::to_string(at);
}

// A system failure whose description the system does not give: its number,
// in the words the system itself uses for one (the reason of "Cannot create
// file" and of a saved file that cannot be read is the system's English).
inline std::string unknownSystemError(std::int64_t code) { return "Unknown error " + std::to_string(code); }

// An allocation that failed: whatever was asked stopped there.
inline const char* const outOfMemory = "Memoria insufficiente per completare l'operazione";
// A throw of no known kind: the program's own fault, not the user's.
inline const char* const unknownFailure = "Errore interno del programma";

// Reading a file (the saved inputs): the path as given, then what is wrong,
// a problem of the file or a line of it.
inline std::string fileProblem(const std::string& path, const std::string& problem) {
    return "\"" + path + "\": " + problem;
}

// Saved inputs (.trave): writing them, and reading them back.
inline std::string savedInputsLine(std::size_t number, const std::string& problem) {
    return "riga " + std::to_string(number) + ": " + problem;
}
inline std::string fieldHasLineBreak(const std::string& name) {
    return "il testo di " + name + " contiene un a capo o un carattere nullo";
}
inline std::string fieldNotUtf8(const std::string& name) { return "il testo di " + name + " non è in UTF-8"; }
inline const char* const fileNotUtf8 = "il file non è in UTF-8";
inline const char* const loneCarriageReturn = "ritorno a capo isolato";
inline const char* const nulCharacter = "carattere nullo";
inline const char* const missingEquals = "manca \"=\" dopo il nome";
inline std::string unknownFieldName(const std::string& name, const std::string& expected) {
    return "nome sconosciuto \"" + name + "\" (attesi " + expected + ")";
}
inline std::string fieldGivenTwice(const std::string& name) { return name + " indicato due volte"; }
inline std::string missingFields(const std::string& names) { return "mancano i dati: " + names; }
inline const char* const notAFile = "non è un file";
inline const char* const tooLargeForBeamData = "file troppo grande per i dati di una trave";

// The table of x, M and V.
inline std::string tableStepNotMultiple(const std::string& smallest) {
    return "il passo della tabella deve essere un multiplo di " + smallest + " m, il passo più piccolo";
}
inline const char* const tableStepNotPositive = "il passo della tabella deve essere maggiore di zero";
inline const char* const tableNegativeSpan = "la luce L è negativa: nessuna tabella";
inline std::string tableTooLong(std::int64_t rows) {
    return "la tabella avrebbe più di " + std::to_string(rows) + " righe: scegliere un passo più lungo";
}

// The annotated drawing's scale, 1:N.
inline std::string badDrawingScale(const std::string& text, int largest) {
    return "scala del disegno \"" + text + "\" non valida: indicare un numero intero da 1 a " +
           std::to_string(largest) + ", come 50 per 1:50";
}
// Ts and Td worked out from L, Q, Ms and Md.
inline std::string shearsNotFromEquilibrium(const std::string& problem) {
    return "Ts e Td non ricavabili dall'equilibrio: " + problem;
}
inline const char* const spanNotPositive = "la luce L deve essere maggiore di zero";
// The window's and the page's results while they are not those of the fields
// as typed now (after an edit, opened inputs or a failed "calcola").
inline const char* const staleResults =
    "Risultati dei valori precedenti, non dei dati ora nei campi: \u00abcalcola\u00bb li aggiorna";
}  // namespace messages

}  // namespace menutrave
