// The stage of the quote (VE102) and order (VE202) window tests: a main
// window over a database with the sales tables and windows, a company with
// one VAT type (G21 21 %), warehouse "ALM", centre "CEN", customer 1 and
// product P21; stored quotes and orders written directly (Documento,
// Linea), a window opened on a key as another window opens it (Ventana),
// and the menus read as text.
#pragma once

#include "accounting/accountingSchema.h"
#include "salesWindowsStage.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxExecut.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMemData.h"
#include "framework/data/kxModulesXML.h"
#include "framework/windows/kxDBGrids.h"
#include "framework/windows/kxGrids.h"
#include "framework/windows/kxPasteFromExcel.h"
#include "framework/windows/kxModulsFactory.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "masters/ui/mastersWindowsFixture.h"
#include "portfolio/portfolioSchema.h"
#include "sales/dmDocumentosVentas.h"
#include "sales/pcEdicionDocumentosVentas.h"
#include "sales/pcVistasVentas.h"
#include "sales/salesLibrary.h"
#include "sales/salesSchema.h"
#include "sales/ui/qzVE200Docs.h"
#include "sales/ui/qzVE200DocsDiseno.h"
#include "sales/ui/salesUiLibrary.h"
#include "stock/stockSchema.h"
#include "support/kxTestDb.h"
#include "support/ui/kxTestShots.h"

#include <QAction>
#include <QFile>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTemporaryDir>

#include <initializer_list>

// The picture of a window, maximized in its area first, checked and saved
// under the build folder.
inline void KxFotoMaximizada(QWidget* w, const char* nombre)
{
    if (auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget())) sub->showMaximized();
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_TRUE(KxSaveCheckedShot(w, KxTestFilePath(QString::fromLatin1(nombre)))) << nombre;
}

class VentanaDocumentoVentas : public MastersWindows {
protected:
    void MoreTables(TkxConnection& c) const override { KxCrearTablasVentanasVentas(c); }
    QString MoreTablesName() const override { return QStringLiteral("ventanas de ventas"); }
    void SetUp() override
    {
        MastersWindows::SetUp();
        KxPointSettingsAtTestDatabase(db);
        savedRegistro = masters::RegistroEmpresaActiva();
        masters::RegistroEmpresaActiva().Decimales = 2;
        RegisterLibraries({&sales::Library(), &sales::UiLibrary()});
        Exec(QStringLiteral("INSERT INTO TiposIVA (Empresa, Nombre, IVA, RE) VALUES (1, 'G21', 21, 5.2)"));
        Exec(QStringLiteral("INSERT INTO Almacenes (Empresa, Codigo, Descripcion) VALUES (1, 'ALM', 'Almacén')"));
        Exec(QStringLiteral("INSERT INTO Centros (Empresa, Codigo, Descripcion, Almacen, Serie) VALUES (1, 'CEN', 'Central', 'ALM', 1)"));
        Exec(QStringLiteral("INSERT INTO FormasPago (Empresa, Codigo, Descripcion) VALUES (1, 'CON', 'Contado')"));
        Exec(QStringLiteral("INSERT INTO GruposContablesNegocio (Empresa, Codigo, Descripcion) VALUES (1, 'NAC', 'Nacional')"));
        Exec(QStringLiteral("INSERT INTO GruposContablesProductos (Empresa, Codigo, Descripcion) VALUES (1, 'GC', 'General')"));
        savedCentre = Session().CurrentCentre;
        Session().CurrentCentre = QStringLiteral("CEN");
        Exec(QStringLiteral("INSERT INTO Clientes (Empresa, Codigo, Nombre, FacturarA, FormaPago, TipoNIF) VALUES "
                            "(1, 1, 'Ferretería Sol', 1, 'CON', 0)"));
        Exec(QStringLiteral("INSERT INTO Productos (Empresa, Codigo, Nombre, TipoIVA) VALUES (1, 'P21', 'Tornillo', 'G21')"));
    }
    void TearDown() override
    {
        DesktopOpenHook() = nullptr;
        PasteFromExcelHook() = nullptr;
        MastersWindows::TearDown();
        masters::RegistroEmpresaActiva() = savedRegistro;
        Session().CurrentCentre = savedCentre;
    }
    QString Fecha(int y, int m, int d) { return conn->Dialect().DateTimeLiteral(QDateTime(QDate(y, m, d), QTime(0, 0))); }
    // A stored quote or order of customer 1 in the state, with more columns
    // ("Columna=valor SQL;...").
    void Documento(int tipo, const char* numero, int estado, const char* mas = "")
    {
        QStringList columnas{QStringLiteral("Empresa"),    QStringLiteral("TipoDoc"),         QStringLiteral("Numero"),
                             QStringLiteral("Serie"),      QStringLiteral("Fecha"),           QStringLiteral("Estado"),
                             QStringLiteral("VenCliente"), QStringLiteral("VenNombre"),       QStringLiteral("Almacen"),
                             QStringLiteral("Cotizacion"), QStringLiteral("Centro"),          QStringLiteral("FormaPago"),
                             QStringLiteral("FraCliente"), QStringLiteral("GrupoContable"),   QStringLiteral("MonedaDecimales")};
        QStringList valores{QStringLiteral("1"),
                            QString::number(tipo),
                            u'\'' + QString::fromLatin1(numero) + u'\'',
                            QStringLiteral("1"),
                            Fecha(2026, 3, 10),
                            QString::number(estado),
                            QStringLiteral("1"),
                            QStringLiteral("'Ferretería Sol'"),
                            QStringLiteral("'ALM'"),
                            QStringLiteral("1"),
                            QStringLiteral("'CEN'"),
                            QStringLiteral("'CON'"),
                            QStringLiteral("1"),
                            QStringLiteral("'NAC'"),
                            QStringLiteral("2")};
        for (const QString& par : QString::fromUtf8(mas).split(u';', Qt::SkipEmptyParts)) {
            columnas << par.section(u'=', 0, 0);
            valores << par.section(u'=', 1);
        }
        Exec(QStringLiteral("INSERT INTO DocumentosVentasCab (%1) VALUES (%2)").arg(columnas.join(u','), valores.join(u',')));
    }
    // A stored line of units at a price of 2.00 (cost 1.00 a unit).
    void Linea(int tipo, const char* numero, int linea, const QString& descripcion, int unidades)
    {
        Exec(QStringLiteral("INSERT INTO DocumentosVentasLin (Empresa, TipoDoc, Numero, Linea, Producto, Descripcion, Almacen, Unidades, "
                            "Cantidad, PrecioVenta, Importe, ImporteCoste, PrecioCosteDL, TipoIVA, IVA, GrupoContable) VALUES "
                            "(1, %1, '%2', %3, 'P21', '%4', 'ALM', %5, %5, 2, %6, %5, 1, 'G21', 21, 'GC')")
                 .arg(tipo)
                 .arg(QString::fromLatin1(numero))
                 .arg(linea)
                 .arg(descripcion)
                 .arg(unidades)
                 .arg(2 * unidades));
    }
    // The window of the class opened on a key, as another window opens it
    // (an empty number: no key).
    template <class W>
    W* Ventana(const QString& clase, int tipo, const QString& numero, const Variant& linea = Variant(), const QString& campo = QString())
    {
        auto* w = dynamic_cast<W*>(CreateModule(clase));
        if (!w) return nullptr;
        if (!numero.isEmpty()) {
            VariantList clave{Variant(tipo), Variant(numero)};
            if (!linea.IsEmpty()) clave << linea;
            w->Link().InputValue = VarArrayOf(clave);
        }
        w->Link().SetInputKind(QStringLiteral("PK"));
        w->Link().CallerField = campo;
        w->ShowModule();
        QApplication::processEvents();
        return w;
    }
    // The document on the window as the editing component loads it.
    static void Cargar(sales::TqzVE200Docs* w, const QString& numero)
    {
        w->Edicion->AbrirDocumento(VarArrayOf({Variant(w->TipoDocumento()), Variant(numero)}));
        w->DataChanged();
    }
    // A menu's entries: separators "-", each entry with its shortcut.
    static QStringList Textos(const QMenu* m)
    {
        QStringList out;
        if (!m) return out;
        for (QAction* a : m->actions())
            out << (a->isSeparator() ? QStringLiteral("-")
                                     : a->text() + (a->shortcut().isEmpty() ? QString() : u' ' + a->shortcut().toString()));
        return out;
    }
    // The component's items as the window's menu should carry them: the
    // captions without shortcuts, a separator for an empty caption.
    static QStringList Items(const QList<sales::TItemMenuDocumento>& items, bool conAtajos)
    {
        QStringList out;
        for (const sales::TItemMenuDocumento& i : items)
            out << (i.Texto.isEmpty() || i.Texto == QLatin1String("-")
                        ? QStringLiteral("-")
                        : i.Texto + (conAtajos && !i.Atajo.isEmpty() ? u' ' + QKeySequence(i.Atajo).toString() : QString()));
        return out;
    }
    // The visible actions of the window that share a shortcut (the fields'
    // pop-ups show theirs only inside the pop-up).
    static QStringList AtajosRepetidos(const QWidget* w)
    {
        QStringList repetidos;
        QMap<QString, QString> atajos;
        for (QAction* a : w->findChildren<QAction*>()) {
            if (a->shortcut().isEmpty() || !a->isVisible() || a->shortcutContext() == Qt::WidgetShortcut) continue;
            const QString atajo = a->shortcut().toString();
            if (atajos.contains(atajo)) repetidos << atajo + QStringLiteral(": ") + atajos.value(atajo) + QStringLiteral(" / ") + a->text();
            atajos.insert(atajo, a->text());
        }
        return repetidos;
    }
    // The window's own menus ("ma..."), in order.
    static QStringList OrdenMenus(TkxModuleForm* w)
    {
        QStringList orden;
        for (QMenu* m : w->ModuleMenu())
            if (m->objectName().startsWith(QLatin1String("ma"))) orden << m->objectName();
        return orden;
    }
    static void Maximizar(QWidget* w)
    {
        if (auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget())) sub->showMaximized();
    }
    // The message of the exception the action's trigger throws (empty: none).
    static QString ErrorDe(QAction* a)
    {
        try {
            a->trigger();
        } catch (const EkxBase& e) {
            return e.Message();
        }
        return {};
    }
    // The totals record filled as the totals of ten lines of 2.00 a unit
    // with 1 to 10 units (cost 1.00 a unit) at 21 % come out: 110.00, VAT
    // 23.10, total 133.10, cost 55.00, profit 55.00, margin 50 %.
    static void TotalesDiezLineas(sales::TpcEdicionDocumentosVentas* e)
    {
        TkxMemoryDataSet* v = e->Variables();
        if (v->State() == TDataSetState::Browse) v->Edit();
        const struct {
            const char* campo;
            const char* valor;
        } valores[] = {{"SumaImportes", "110"}, {"ImporteIVA", "23.10"}, {"TotalConIVA", "133.10"}, {"CosteTotal", "55"},
                       {"BeneficioTotal", "55"}, {"MargenTotal", "50"}, {"SumaSuplidos", "0"}};
        for (const auto& c : valores)
            v->FieldByName(QString::fromLatin1(c.campo))->SetAsCurrency(*Money::FromSqlText(QString::fromLatin1(c.valor)));
    }
    // The actions enabled ("1") or not ("0"), in the order given, for each
    // document loaded in turn.
    struct TCasoAcciones {
        const char* numero;
        const char* esperado;
    };
    static void ComprobarAcciones(sales::TqzVE200Docs* w, const QList<QAction*>& acciones, std::initializer_list<TCasoAcciones> casos)
    {
        for (const TCasoAcciones& c : casos) {
            Cargar(w, QString::fromLatin1(c.numero));
            QString habilitadas;
            for (const QAction* a : acciones) habilitadas += a->isEnabled() ? u'1' : u'0';
            EXPECT_EQ(habilitadas, QString::fromLatin1(c.esperado)) << c.numero;
        }
    }
    // "Nuevo" with the focus in the lines appends a header of the window's
    // kind and leaves the lines alone.
    static void ComprobarNuevo(sales::TqzVE200Docs* w)
    {
        ASSERT_NE(w->Rejilla(), nullptr);
        w->Rejilla()->setFocus();
        w->actNuevo->trigger();
        QApplication::processEvents();
        EXPECT_EQ(w->Edicion->Cab()->GetState(), TDataSetState::Insert);
        EXPECT_EQ(w->Edicion->Lin()->GetState(), TDataSetState::Browse);
        EXPECT_EQ(w->Edicion->Cab()->FieldByName(QStringLiteral("TipoDoc"))->AsInteger(), w->TipoDocumento());
        w->Edicion->Cab()->Cancel();
    }
    // The window of the class opened on [tipo, numero, linea] shows that
    // document with the grid on the line's product; closed and opened again
    // without a key, it shows the same document.
    template <class W>
    void ComprobarClaveConLinea(const QString& clase, int tipo, const QString& numero, int linea)
    {
        W* w = Ventana<W>(clase, tipo, numero, Variant(linea));
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->Numero(), numero);
        EXPECT_EQ(w->Edicion->Cab()->FieldByName(QStringLiteral("TipoDoc"))->AsInteger(), tipo);
        EXPECT_EQ(w->Edicion->Lin()->FieldByName(QStringLiteral("Linea"))->AsInteger(), linea);
        ASSERT_NE(w->Rejilla(), nullptr);
        ASSERT_NE(w->Rejilla()->GetSelectedField(), nullptr);
        EXPECT_EQ(w->Rejilla()->GetSelectedField()->FieldName(), QStringLiteral("Producto"));
        w->close();
        FlushDeletes();
        W* otra = Ventana<W>(clase, tipo, QString());
        ASSERT_NE(otra, nullptr);
        EXPECT_EQ(otra->Numero(), numero);
        EXPECT_EQ(otra->Edicion->Cab()->FieldByName(QStringLiteral("TipoDoc"))->AsInteger(), tipo);
    }
    // Each action opens its window by class name: the factory's error
    // names the class.
    struct TAccionClase {
        const char* accion;
        const char* clase;
    };
    static void ComprobarClases(QWidget* w, std::initializer_list<TAccionClase> casos)
    {
        for (const TAccionClase& c : casos) {
            QAction* a = w->findChild<QAction*>(QString::fromLatin1(c.accion));
            ASSERT_NE(a, nullptr) << c.accion;
            EXPECT_EQ(ErrorDe(a), QStringLiteral("No se encontró la Clase ") + QString::fromLatin1(c.clase)) << c.accion;
        }
    }
    // A document of ten lines shown maximized with its totals: the grid on
    // the lines, and the controls named (the totals first) drawn inside the
    // window with their text; the picture saved as foto.
    void ComprobarDiezLineas(sales::TqzVE200Docs* w, const QString& foto, const QStringList& controles)
    {
        Maximizar(w);
        TotalesDiezLineas(w->Edicion);
        QApplication::processEvents();
        ASSERT_NE(w->Rejilla(), nullptr);
        EXPECT_EQ(w->Rejilla()->DataSet(), w->Edicion->Lin()->Query());
        EXPECT_EQ(w->Rejilla()->DataSet()->RecordCount(), 10);
        Screenshot(foto);
        const QImage imagen = KxCheckedShot(w);
        for (const QString& nombre : QStringList{"VarSumaImportes", "VarImporteIVA", "VarTotalConIVA", "VarBeneficioTotal"} + controles) {
            const QWidget* c = w->findChild<QWidget*>(nombre);
            ASSERT_NE(c, nullptr) << nombre.toStdString();
            EXPECT_EQ(KxControlsShownProblems(imagen, w, {c}), QString()) << nombre.toStdString();
        }
    }
    // data/designs/<fichero> is the design the window ships, as the
    // program's export writes it (KX_WRITE_DESIGNS=1 writes it there
    // first), with the fields named.
    void ComprobarDisenoEnviado(sales::TqzVE200Docs* w, const QString& fichero, const QString& titulo, const QStringList& campos)
    {
        EXPECT_EQ(w->DesignText(), sales::DisenoDocumentosVentas(w->ClassName(), w->Edicion->Cab()->Query(), w->Edicion->Lin()->Query(),
                                                                 w->Edicion->Variables()));
        QTemporaryDir salida;
        const QString escrito = salida.filePath(fichero);
        TkxModulesXML().ExportModule(escrito, 1, conn.get(), titulo, QStringLiteral("Form"), w->ClassName());
        QFile nuevo(escrito);
        ASSERT_TRUE(nuevo.open(QIODevice::ReadOnly));
        const QByteArray bytes = nuevo.readAll();
        for (const QString& campo : campos + QStringList{"VenCliente", "TotalConIVA"})
            EXPECT_TRUE(bytes.contains(("DataField = '" + campo + "'").toUtf8())) << campo.toStdString();
        EXPECT_TRUE(bytes.contains("object GridPanel: TkxGridPanel"));
        const QString enviado = QStringLiteral(KX_SOURCE_FOLDER "/data/designs/") + fichero;
        if (qEnvironmentVariableIsSet("KX_WRITE_DESIGNS")) {
            QFile f(enviado);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(bytes);
        }
        QFile guardado(enviado);
        ASSERT_TRUE(guardado.open(QIODevice::ReadOnly));
        EXPECT_EQ(guardado.readAll(), bytes);
    }
    masters::TqzRegistroEmpresaActiva savedRegistro;
    QString savedCentre;
};
