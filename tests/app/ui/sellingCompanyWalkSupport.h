// What the menu walks that copy another company's sales delivery notes
// share: a second company of the database that sells to the walk's
// company, with its VAT type, business group, warehouse, products and
// notes written beforehand.
#pragma once

#include "app/ui/menuWalkTestSupport.h"

#include <initializer_list>
#include <utility>

class KxSellingCompanyMenuWalk : public KxDatedMenuWalk {
protected:
    using KxDatedMenuWalk::KxDatedMenuWalk;

    // A line of the selling company's notes.
    struct TLineaVenta {
        const char *Nota, *Producto, *Cantidad, *Precio, *Importe;
        int Linea;
    };
    // Company `o` named so, with the VAT type "Normal" (21 %), the group
    // "General", the warehouse "Central", its products (code, name) and its
    // notes of `fecha` (to customer 1, in the walk's centre) with their
    // lines.
    void EmpresaQueVende(int o, const char* nombre, std::initializer_list<std::pair<const char*, const char*>> productos,
                         std::initializer_list<const char*> notas, std::initializer_list<TLineaVenta> lineas, const QDate& fecha)
    {
        Exec(QStringLiteral("INSERT INTO Empresa (ID, Nombre, NIF, Decimales) VALUES (%1, '%2', 'B41111111', 2)").arg(o).arg(QLatin1String(nombre)));
        for (const QString& sql : {QStringLiteral("INSERT INTO TiposIVA (Empresa, Nombre, IVA, RE) VALUES (%1, 'Normal', 21, 5.2)"),
                                   QStringLiteral("INSERT INTO GruposContablesProductos (Empresa, Codigo, Descripcion) VALUES (%1, 'General', "
                                                  "'General')"),
                                   QStringLiteral("INSERT INTO Almacenes (Empresa, Codigo, Descripcion) VALUES (%1, 'Central', 'Central')")})
            Exec(sql.arg(o));
        for (const auto& [codigo, nombreProducto] : productos)
            Exec(QStringLiteral("INSERT INTO Productos (Empresa, Codigo, Nombre, TipoIVA, GrupoContable) VALUES (%1, '%2', '%3', 'Normal', "
                                "'General')")
                     .arg(o)
                     .arg(QLatin1String(codigo), QLatin1String(nombreProducto)));
        for (const char* nota : notas)
            Exec(QStringLiteral("INSERT INTO AlbaranesVentasCab (Empresa, Numero, Serie, Fecha, Estado, VenCliente, Almacen, Centro, "
                                "GrupoContable, FormaPago, Cotizacion) VALUES (%1, '%2', 1, %3, 0, 1, 'Central', '%4', 'General', "
                                "'Contado', 1)")
                     .arg(o)
                     .arg(QLatin1String(nota), Fecha(fecha), Session().CurrentCentre));
        for (const TLineaVenta& l : lineas)
            Exec(QStringLiteral("INSERT INTO AlbaranesVentasLin (Empresa, Numero, Linea, Producto, Descripcion, Almacen, Unidades, Cantidad, "
                                "CantAFacturar, PrecioVenta, Importe, TipoIVA, IVA, GrupoContable) VALUES (%1, '%2', %3, '%4', '%4', "
                                "'Central', %5, %5, %5, %6, %7, 'Normal', 21, 'General')")
                     .arg(o)
                     .arg(QLatin1String(l.Nota))
                     .arg(l.Linea)
                     .arg(QLatin1String(l.Producto), QLatin1String(l.Cantidad), QLatin1String(l.Precio), QLatin1String(l.Importe)));
    }
};
