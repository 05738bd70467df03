// Entry export files: a journal entry in memory (TAsiento) written for
// another accounting program instead of being posted.
//  - "Asientos.txt", the program's own fixed-width text format (records IP,
//    CA, LA, CR, LR, CE, LE, IC, DG), every record but IP and CA in the OEM
//    code page 850;
//  - "SUENLACE.DAT", the 254-character import records of the A3 accounting
//    product (types 0, 1, 9, C), in Windows-1252.
// Records end with CR LF. An entry is checked whole before its file is
// touched: a value too wide for its field stops the export with EStop naming
// the entry, and nothing of that entry is written.
//
// The writers read from the open company only its number and its
// sub-account length (masters::RegistroEmpresaActiva); everything else comes
// in the entry.
#pragma once

#include <QString>

namespace accounting {

class TAsiento;

// File names inside the chosen folder.
inline constexpr const char* kFicheroAsientosTexto = "Asientos.txt";
inline constexpr const char* kFicheroSuenlace = "SUENLACE.DAT";

// Appends the entry to carpeta/Asientos.txt and returns that path in
// fichero. The file is continued when characters 29 to 37 of its first line
// are "PENDIENTE"; otherwise (no file, or a header marked otherwise) it is
// started again with a new "IP" header. A null entry or an empty folder
// stops with EStop.
void ExportarAsientoTexto(const TAsiento* asiento, const QString& carpeta, QString& fichero);

// Appends the entry to carpeta/SUENLACE.DAT (created when missing) and
// returns that path in fichero. empresa: the company number to write (empty:
// the open company). digitos: the length of the destination accounts (0: the
// company's sub-account length); smaller than the company's stops with
// EStop, greater widens every account with zeros after its fourth character.
void ExportarAsientoSuenlace(const TAsiento* asiento, const QString& carpeta, const QString& empresa,
                             QString& fichero, int digitos);

// Creates carpeta/SUENLACE.DAT empty, before the first entry of a run. An
// existing file is replaced only when the user answers Yes to "<path> ya
// existe. ¿Desea reemplazarlo?"; No stops silently (EAbort) and keeps it.
void ResetSUENLACEFile(const QString& carpeta);

// The account written to SUENLACE.DAT: widened to `digitos` characters by
// zeros after its first four when digitos exceeds the company's sub-account
// length `longitud` (digits only, the part after the fourth cut to 12, the
// result cut to digitos); otherwise unchanged.
QString AdaptarCuentaA3(const QString& cuenta, int digitos, int longitud);

} // namespace accounting
