/*
 * Works out in memory the writes that renumber, move and insert lines, and the texts and styles
 * they are shown or printed with. Both plans name a line by its index in the list received and
 * give the writes in the order to apply them, so the caller must not reorder either list midway.
 */
#include "products/pcFichaTecnicaLineas.h"

#include "framework/data/kxUtils.h"

namespace products {

int NuevaPosicionLinea(int posicionActual, int paso)
{
    return posicionActual + paso;
}

QList<TCambioPosicion> PlanRenumerarLineas(const QList<int>& posiciones, int indice, int direccion, int paso)
{
    QList<TCambioPosicion> cambios;
    // Kept up to date with the planned writes, so the move below swaps the renumbered positions
    // rather than the old ones.
    QList<int> actuales = posiciones;
    for (int i = 0; i < actuales.size(); ++i) {
        const int nueva = (i + 1) * paso;
        if (actuales[i] != nueva) {
            cambios.append({i, nueva});
            actuales[i] = nueva;
        }
    }
    if (direccion == 0 || indice < 0 || indice >= actuales.size()) return cambios;
    const int vecino = indice + (direccion > 0 ? 1 : -1);
    if (vecino < 0 || vecino >= actuales.size()) return cambios;
    // Positions 1, 3, 4 with paso 1, indice 2 and direccion -1: renumbering gives index 1 position
    // 2 and index 2 position 3. Then b is 3 and e is 2, so index 2 goes to -3, index 1 to 3 and
    // index 2 to 2.
    const int b = actuales[indice];
    const int e = actuales[vecino];
    cambios.append({indice, -b});
    cambios.append({vecino, b});
    cambios.append({indice, e});
    return cambios;
}

QList<TCambioPosicion> PlanInsertarTexto(const QList<int>& posiciones, int indice, int& nuevaPosicion)
{
    QList<TCambioPosicion> cambios;
    nuevaPosicion = -1;
    if (indice < 0 || indice >= posiciones.size()) return cambios;
    int a = -1;
    // Starts at the end so that each line moves into a position already vacated: 1, 2, 3 with
    // indice 1 writes 4, then 3, and leaves a at 2 for the new line.
    for (int i = posiciones.size() - 1; i >= indice; --i) {
        a = posiciones[i];
        cambios.append({i, a + 1});
    }
    if (a >= 0) nuevaPosicion = a;
    return cambios;
}

TCaptionsNutricion CaptionsNutricion(double cantidad, const QString& unidad, double racion)
{
    const QString base = FormatFloat(QString(), cantidad) + u' ' + unidad;
    const QString serving = FormatFloat(QString(), racion) + u' ' + unidad;
    TCaptionsNutricion c;
    c.Valor = base;
    c.IR = QStringLiteral("% I.R. (") + base + u')';
    c.ValorRacion = serving;
    c.IRRacion = QStringLiteral("% I.R. Ración (") + serving + u')';
    return c;
}

TEstiloTexto EstiloDeTexto(int estiloTexto)
{
    switch (estiloTexto) {
    case 1: return {true, false, false};
    case 2: return {false, true, false};
    case 3: return {false, false, true};
    case 4: return {true, true, false};
    case 5: return {true, false, true};
    case 6: return {false, true, true};
    case 7: return {true, true, true};
    default: return {};
    }
}

QList<TTramoParrafo> TramosParrafo(const QList<TLineaParrafo>& lineas,
                                   const std::function<QString(const QString&)>& traducir)
{
    QList<TTramoParrafo> tramos;
    bool primera = true;
    for (const TLineaParrafo& linea : lineas) {
        if (!primera) tramos.append({QStringLiteral(", "), {}});
        primera = false;
        // Without traducir the text goes out as stored.
        tramos.append({traducir ? traducir(linea.Texto) : linea.Texto, EstiloDeTexto(linea.EstiloTexto)});
    }
    return tramos;
}

int CopiasFichaTecnica(int copias)
{
    return copias < 1 || copias > 100 ? 1 : copias;
}

} // namespace products
