// The module catalogue of the main menu: every area, sub-area and module
// the program offers, in display order. The catalogue is data: the rows
// below are read into the program's TkxModulesCollection when the main
// window builds its catalogue after the first login; a module code names
// the window class "Tqz" + code, which the class-name factory opens.
#pragma once

#include <QString>

class TkxModule;
class TkxModulesCollection;

namespace app {

// Three options of the installation decide whether some rows exist; all
// off unless the installation turns them on. They live in the settings
// key "\Software\VAVAZ\ZIZIZUVI\Instalacion".
struct TInstallationOptions {
    bool LeadTimeAnalyses = false;   // "AnalisisPlazos": PR538 and VE295
    bool ShopLink = false;           // "TiendaExterna": PR361, VE260, the shop sub-area, ZEV589
    bool ToursLink = false;          // "Durev": the area "Durev"
    QString ShopName = QStringLiteral("TPV Externo"); // "NombreTienda": caption of the shop sub-area
};
// The options as the installation's settings hold them.
TInstallationOptions ReadInstallationOptions();

// Fills the catalogue (cleared first) with every row, access 0 and visible
// 1, except PV032 and VE032 (visible 0: a company parameter shows them).
// Returns the first sub-area of the area "Taller", added without caption
// (the company opening gives it one).
TkxModule* RegisterMenuModules(TkxModulesCollection& catalogue, const TInstallationOptions& options = {});

} // namespace app
