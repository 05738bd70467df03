// How a data component's table of fields decorates its declared columns:
// one row per field with its caption, display width, input options, the
// drop-down list and the window that pick its value, and the company's
// display format it shows in (the option words of the field tables).
#pragma once

#include "framework/data/kxDBComponent.h"

#include <QString>
#include <initializer_list>

namespace masters {

enum TOpcionCampo : unsigned {
    kRequerido = 1u << 0,
    kCodigo = 1u << 1,      // trimmed, first letter upper-cased, " % & ' * | refused
    kMayusculas = 1u << 2,
    kNuloSiVacio = 1u << 3,
    kPalabras = 1u << 4,    // word search
    kSiNo = 1u << 5,
    kClaveConCodigo = 1u << 6, // the lookup key begins with the record's Codigo
    kOculto = 1u << 7,      // not shown in grids
    kSoloLectura = 1u << 8,
    kSoloNuevo = 1u << 9,   // editable while the record is new
    kIzquierda = 1u << 10,  // left aligned
    kPositivo = 1u << 11,   // a whole-number code above zero (PositiveCode)
};

struct TCampo {
    const char* name;
    const char* label = nullptr; // nullptr: the caption is set elsewhere (or the column's name)
    unsigned flags = 0;
    int width = -1;
    const char* lookup = nullptr; // drop-down list class
    const char* module = nullptr; // window class that picks the value
    const char* format = nullptr; // company display format ("FmtMoneda" ...)
};

// The open company's display format of that name (FmtMoneda, FmtCantidad,
// FmtPrecioCoste, FmtPrecioVenta, FmtDtos, FmtMargen, FmtPeso, FmtFlotante,
// FmtVolumen, FmtEntero); empty for another name or an unset format.
QString FormatoEmpresa(const QString& name);
void AplicarCampo(TkxDataComponent& dc, const TCampo& campo);
void AplicarCampos(TkxDataComponent& dc, std::initializer_list<TCampo> campos);

} // namespace masters
