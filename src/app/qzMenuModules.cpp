/*
 * Builds the program's module catalogue from a text table of menu rows, leaving out what this
 * installation does not have. ReadInstallationOptions reads the options from the registry, and
 * RegisterMenuModules walks the rows once from top to bottom and adds the entries at levels 0
 * (area), 1 (sub-area) and 2 (module). The meaning of a row depends on those before it: the walk
 * remembers whether the current area and sub-area are present, so moving a row can change which
 * option governs it.
 */
#include "app/qzMenuModules.h"

#include "framework/data/kxClass.h"
#include "framework/data/kxRegist.h"

#include <QStringList>

namespace app {

namespace {

// One row per line, fields separated by "|":
//   A|caption|option            an area
//   S|caption|option            a sub-area ("@SHOP": the shop's name)
//   =                           a separator between sub-areas
//   M|code|caption|marks        a module (R restricted, H hidden, I1-I3 option)
//   -|option                    a separator between modules
// An option I1, I2 or I3 on an area or sub-area applies to all under it.
const char* const kRows[] = {
    R"(A|Almacén|
S|Productos|
M|PR002|Entrar|
M|PR010|Buscar|
-|
M|PR011|Explorar|
M|PR030|Extracto Movimientos|
-|
M|PR004|Categorias|
-|
M|PR020|Listado|
M|PR021|Listado EAN|
M|PR052|Listado Fichas Técnicas|
M|PR022|Listado Tarifas|
-|
M|PR023|Etiquetas|
M|PR023E|Etiqueta Lote Stock|
-|
M|PR031|Histórico Movimientos|
M|PR033|Histórico Ventas|
M|PR034|Histórico Compras|
=
S|Regularizaciones|
M|PR320|Entrar|
M|PR321|Buscar|
S|Entradas/Salidas|
M|PR310|Entrar|
M|PR311|Buscar|
-|
M|PR312|Listado|
S|Traspasos|
M|PR335|Entrar|
M|PR335B|Buscar|
-|
M|PR336|Listado|
=
S|Expediciones|
M|PR337|Traspasos Pendientes|
=
S|Informes|
M|PR341|Diario|
-|
M|PR374|Inventario Físico|
M|PR351|Inventario Valorado|
-|
M|PR373|Inventario con Variantes|
-|
M|PR355|Inventario por Lotes|
M|PR362|Inventario Próx. a Caducar|
-|
M|PR355A|Inventario por Almacen/Lotes|
M|PR360|Invent. Lotes (Coste Manual)|
-|
M|PR357|Sin Movimiento|
M|PR586|Movimientos Periodo|
=
S|Aprovisionamiento|
M|PR363|Stock a Reponer|
-|
M|PR590|Ordenes Entrada|
M|PR591|Ordenes Buscar|
-|
M|PR358|Informe Roturas Stock|
=
S|Almacenes|
M|GN014|Entrar|
M|GN014B|Buscar|
-|
M|PR365|Bloqueo Lotes|
S|Utilidades|
M|PR040|Aumentar Tarifas Producto|
M|PR042|Aumentar Tarifas Proveedor|
-|
M|PR044|Revisar Tarifas Manualmente|
-|
M|PR903|Recalcular Costes|
M|PR901|Recalcular Stocks|
-|
M|PR041|Generar Códigos EAN|
M|PR905|Exportar al Lector EAN|
=
S|Pricol|
M|PR410|Buscar|
-|
M|PR401|Importar|
S|Depositos Aduana|
M|PR601|Entrar|
M|PR610|Buscar|
-|
M|PR631|Movimientos|
M|PR652|Inventario|
A|MFS|
S|Productos|
M|MF002|Entrar|
M|MF010|Buscar|
-|
M|PR015|Atributos|
-|
M|MF011|Listado|
=
S|Entradas|
M|MF030|Entrar|
M|MF031|Buscar|
-|
M|MF032|Listado|
S|Producción|
M|MF050|Entrar|
M|MF060|Buscar|
-|
M|MF055|Listado|
-|
M|MF056|Análisis Detallado|
M|MF058|Análisis por Categorias|
S|Salidas|
M|MF040|Entrar|
M|MF041|Buscar|
-|
M|MF042|Listado|
=
S|Almacen|
M|MF020|Stock Cliente|
-|
M|MF084|Facturar Permanencia|
M|MF083|Histórico Permanencia|
-|
M|MF017|Tarifas Permanencia|
=
)",
    R"(S|Informes|
M|MF071|Movimientos|
M|MF072|Inventario|
-|
M|MF073|Procesos Pendientes|
M|MF074|Procesados a Expedir|
=
A|GDA|
S|Contenedores|
M|GD031|Entrar|
M|GD030|Buscar|
-|
M|GD034|Listado|
-|
M|GD041|Facturar Almacenaje|
=
S|Informes|
M|GD037|Diario de Movimientos|
-|
M|GD038|Inventario|
=
S|Tablas|
M|GD020|Tarifas|
-|
M|GD010|Partidas Arencelarias|
-|
M|GD012|Ubicaciones|
A|Compras|
S|Proveedores|
M|PV002|Entrar|
M|PV010|Buscar|
-|
M|PV015|Explorar|
-|
M|PV020|Listado|
-|
M|PV031|Histórico|
M|PV032|Compras Fitosanitarios|H
-|
M|PV021|Etiquetas|
M|PV022|Etiqueta Rápida|
-|
M|PV070|Importar Proveedores|
M|PV072|Importar Dir. Pago Proveedores|
=
S|Presupuestos|
M|PV102|Entrar|
M|PV101|Buscar|
-|
M|PV120|Listado|
S|Pedidos|
M|PV202|Entrar|
M|PV201|Buscar|
-|
M|PV220|Listado|
-|
M|PV291|Crear Albarán|
=
S|Albaranes|
M|PV302|Entrar|
M|PV301|Buscar|
-|
M|PV320|Listado|
-|
M|PV391|Facturar|
M|PV302MF|Modificar Albarán Facturado|H
S|Facturas|
M|PV401|Buscar|
-|
M|PV412|Retroceder|
-|
M|PV413|Contabilizar|
-|
M|PV420|Diario Facturación|
M|PV421|Diario IVA|
=
S|Análisis|
M|PV506|Estadís. por Proveedores|
M|PV505|Estadís. por Productos|
=
S|Utilidades|
M|PV330|Importar Albaranes Venta|
A|Producción|
S|Conjuntos|
M|PR101|Entrar|
M|PR110|Buscar|
-|
M|PR120|Escandallo|
-|
M|PR122|Listado con Alérgenos|
=
S|Ordenes|
M|PR550|Entrada|
M|PR511|Buscar|
-|
M|PR581|Listado|
-|
M|PR580|Planificación|
M|PR585|Calendario|
-|
M|PR583|Necesidades Componentes|
=
S|Informes|
M|PR535|Análisis Costos (Detallado)|
M|PR540|Análisis Costos|
-|
M|PR536|Análisis Productividad (Obsoleto)|
M|OT050|Análisis Productividad|
-|I1
M|PR538|Análisis Plazos Producción|I1
-|
M|PR514|Listado Consumos|
M|PR518|Listado Resultados (Obsoleto)|
-|
M|PR359|Entrada Coste Lotes|
S|Marcajes|
M|PR561|Incidencias|
-|
)",
    R"(M|PR563|Histórico|
=
S|Fábrica|
M|PR560|Fichar|
-|
M|PR551|Consumo Preparación|
-|
M|PR576|Planificación Máquinas|
-|
M|PR551E|Consumo Envasado|
-|
M|PR552|Procesar|
-|
M|PR554|Paletización|
M|PR338|Reimprimir Etiqueta Palet|
=
S|Tablas|
M|OT040|Operarios|
M|OT043|Tipos Tareas|
-|
M|PR575|Operaciones|
M|PR570|Máquinas|
M|PR571|Incidencias|
=
S|Control de Muestras|
M|PR545|Entrar|
M|PR546|Buscar|
-|
M|PR547|Listado|
-|
M|PR548|Laboratorios|
M|PR549|Tipos Análisis|
A|Alquiler|
S|Tarifas|
M|AL001|Entrar|
M|AL002|Buscar|
-|
M|AL005|Listado|
-|
M|AL004|Categorias|
=
S|Productos|
M|AL011|Entrar|
M|AL012|Buscar|
-|
M|AL015|Listado|
-|
M|AL306|Listado Alquilados|
M|AL307|Alquilados por Cliente|
-|
M|AL014|Movimientos|
-|
M|AL018|Inventario Físico|
M|AL019|Inventario Valorado|
M|AL013|Informe Revisiones|
=
S|Servicios|
M|AL021|Entrar|
M|AL022|Buscar|
-|
M|AL025|Listado|
=
S|Presupuestos|
M|AL201|Entrar|
M|AL202|Buscar|
-|
M|AL205|Listado|
=
S|Contratos|
M|AL301|Entrar|
M|AL302|Buscar|
-|
M|AL305|Listado |
-|
M|AL310|Facturar|
=
S|Informes|
M|AL401|Rentabilidad|
M|AL402|Estadística Alquileres|
=
S|Tablas|
M|AL020|Contadores Medición|
-|
M|AL016|Características Productos|
-|
M|AL080|Calendario Fiestas|
A|Taller|
S||
M|OT021|Entrar|
M|OT020|Buscar|
-|
M|OT022|Listado|
-|
M|OT025|Histórico OT|
-|
M|OT087|Tipos|
=
S|Citas|
M|OT005|Entrar|
M|OT006|Buscar|
-|
M|OT007|Listado|
-|
M|OT008|Planificación|
=
S|Presupuestos|
M|OT015|Entrar|
M|OT016|Buscar|
-|
M|OT017|Listado|
=
S|Ordenes Trabajo|
M|OT002|Entrar|
M|OT001|Buscar|
-|
M|OT010|Listado|
S|Marcajes|
M|OT045|Fichador|
-|
M|OT049|Incidencias|
)",
    R"(M|OT048|Histórico|
-|
M|OT050|Informe Productividad|
M|OT051|Informe Eficiencia|
=
S|Operaciones|
M|OT031|Entrar|
M|OT030|Buscar|
-|
M|OT032|Listado|
-|
M|OT035|Tarifas|
-|
M|OT088|Tipos|
=
S|Tablas|
M|OT080|Marcas|
-|
M|OT040|Operarios|
M|OT041|Asesores|
-|
M|OT043|Tipos Tareas|
-|
M|OT086|Tipos O.T.|
A|Ventas|
S|Clientes|
M|VE002|Entrar|
M|VE010|Buscar|
-|
M|VE015|Explorar|
-|
M|VE031|Histórico|
M|VE032|Ventas Fitosanitarios|H
-|
M|VE020|Listado|
M|VE024|Listado Crédito Disponible|
-|
M|VE022|Listado Dtos. Producto|
M|VE023|Listado Dtos. Categoria|
-|
M|VE021|Etiquetas|
M|VE021E|Etiqueta Rápida|
M|VE025|Cartas|
-|
M|GN040|Descuentos Categorias|
=
S|Presupuestos|
M|VE102|Entrar|
M|VE101|Buscar|
-|
M|VE120|Listado|
S|Pedidos|
M|VE202|Entrar|
M|VE201|Buscar|
-|
M|VE240|Copiar |
-|
M|VE220|Listar|
M|VE221|Calculo Necesidades|
-|I2
M|PR361|Lista Producción|I2
M|VE260|Lista Reparto|I2
-|
M|VE290|Crear Albaranes|
-|I1
M|VE295|Análisis Plazos Entrega|I1
-|
M|JQ010|Recibir de vumo|
=
S|Albaranes|
M|VE302|Entrar|
M|VE301|Buscar|
-|
M|VE330|Imprimir|
-|
M|VE320|Listado|
-|
M|VE323|Listado con Coste Lotes|
M|VE323E|Listado con Coste Lotes..2015|
-|
M|VE391|Facturar|
S|Facturas|
M|VE401|Buscar|
-|
M|VE410|Imprimir|
M|VE415|Generar Factura-e|
-|
M|VE412|Retroceder|
-|
M|VE413|Contabilizar|
-|
M|VE420|Diario Facturación|
M|VE421|Diario IVA|
=
S|TPV|
M|TP303|Entrar |
=
S|Análisis Clientes|
M|VE501|Ventas Acumuladas|
-|
M|VE502|Consumo|
-|
M|VE506|Estadística|
-|
M|VE511|Dias sin Comprar|
M|VE512|Dias sin Comprar por Cat.|
S|Análisis Productos|
M|VE504|Ventas Acumuladas|
-|
M|VE503|Consumo|
-|
M|VE507|Abonos|
-|
M|VE505|Estadística|
-|
M|VE514|Dias sin Vender|
=
S|Vendedores|
M|VE901|Entrar|
-|
)",
    R"(M|VE902|Grupos Comisiones|
M|VE903|Tabla Comisiones|
-|
M|VE422|Diario Comisiones|
S|Promociones|
M|VE081|Entrar|
M|VE080|Buscar|
-|
M|VE084|Listado|
-|
M|VE085|Productos en Promoción|
M|VE086|Clientes con Promociones|
=
S|Proyectos|
M|PY002|Entrar|
M|PY010|Buscar|
-|
M|PY015|Explorar|
-|
M|PY020|Listado|
=
S|@SHOP|I2
M|TP010|Enviar |I2
M|TP020|Recibir Pedidos|I2
M|TP021|Recibir Cierre|I2
S|EDI|
M|VE433|Recepción Pedidos|
M|VE432|Recepción Informe Ventas|
-|
M|VE434|Envío Albaranes|
M|VE435|Envío Facturas|
-|
M|VE431|Envío Relación de Facturas |
=
S|Utilidades|
M|VE414|Exportar Asientos |
-|
M|VE392|Pasar Albaranes a Histórico|
A|Durev|I3
S|Ventas|
M|JX003|Importar|
-|
M|JX004|Informes|
=
S|Tablas|
M|JX001|Guias|
M|JX002|Excursiones|
=
S|Utilidades|
M|JX005|Borrar Ventas|
A|Contable|
S|Cuentas|
M|ZEV500|Plan Contable|
-|
M|ZEV512|Buscar|
-|
M|ZEV514|Listado|
=
S|Asientos|
M|ZEV521|Entrar|
M|ZEV520|Buscar|
-|
M|ZEV522|Diagnosis Borrador|
-|
M|ZEV529|Importar|
S|Histórico|
M|ZEV531|Extractos|
-|
M|ZEV532|Libro de Mayor|
-|
M|ZEV535|Diario|
M|ZEV536|Diario Resumido|
S|Saldos|
M|ZEV541|Balance Sumas y Saldos|
-|
M|ZEV542|Generador Balances|
-|
M|ZEV543|Listado de Saldos|
M|ZEV544|Comparativos|
=
S|Analítica|
M|ZEV581|Centros|
-|
M|ZEV584|Resultados|
S|Presupuestaria|
M|ZEV585|Entrar|
-|
M|ZEV586|Balance|
=
S|Bancos|
M|CA003|Entrar|
-|
M|CA005|Listado|
-|
M|ZEV550|Conciliación Bancaria|
=
S|Inmovilizado|
M|ZEV516|Bienes|
M|ZEV516B|Buscar|
-|
M|ZEV516A|Amortizar|
-|
M|ZEV516I|Inventario|
=
S|Ejercicios|
M|ZEV591|Crear / Consultar|
-|
M|ZEV578|Reabrir |
-|
M|ZEV579|Cerrar|
=
S|Tablas|
M|ZEV513|Asientos Modelo|
-|
M|ZEV523|Diarios|
-|
M|ZEV555|Entidades Bancarias|
S|Utilidades|
M|ZEV593|Buscar Descuadre|
M|ZEV592|Regenerar Saldos|
)",
    R"(-|
M|ZEV595|Intercambiar Cuentas |
-|
M|ZEV597|Exportar Empresa|R
M|ZEV598|Importar Empresa|R
M|ZEV589|Exportar Empresa a A3|I2
-|
M|ZEV594|Duplicar Empresa|R
-|
M|GN088|Conversión a SEPA|R
A|Cartera|
S|Bancos|
M|CA003|Entrar|
-|
M|CA005|Listado|
=
S|Pagos|
M|CA401|Entrar|
M|CA402|Buscar|
-|
M|CA420|Informe Pdte. de Pagar|
M|CA425|Informe Previsión|
-|
M|CA340|Transferencias / Cheques|
S|Cobros|
M|CA601|Entrar|
M|CA602|Buscar|
-|
M|CA621|Impresión|
-|
M|CA620|Informe Pdte. Cobrar|
M|CA625|Informe Riesgo|
-|
M|CA640|Remesar|
-|
M|CA643|Registrar Impagado|
=
S|Informes|
M|CA426|Cuadre|
-|
M|CA428|Planificación Financiera|
=
S|Utilidades|
M|CA702|Cancelar Efectos|
M|CA701|Borrar Efectos Cancelados|
A|Impuestos|
S|Facturas Recibidas|
M|ZEV562|Buscar |
-|
M|ZEV563|Libro Facturas Recibidas|
-|
M|ZEV574|Libro Facturas Criterio Caja |
M|ZEV572|Libro Facturas Pagadas |
=
S|Facturas Emitidas|
M|ZEV566|Buscar|
-|
M|ZEV567|Libro Facturas Emitidas|
-|
M|ZEV575|Libro Facturas Criterio Caja |
M|ZEV573|Libro Facturas Cobradas |
=
S|Declaración|
M|ZEV568|Cuadre y Liquidación IVA|
M|ZEV568C|Cerrar Periodo IVA|H
M|ZEV568CR|Reabrir Periodo IVA|H
-|
M|ZEV564|Cuadre y Resumen IRPF|
-|
M|ZEV569|Declaración 347|
-|
M|GN201|Intrastat|
M|ZEV570|Declaración 349|
=
S|SII|
M|ZEV576|Envío Facturas|
M|ZEV577|Conciliar y Cuadre Facturas|
-|
M|ZEV576PC|Envío Pagos/Cobros (C. Caja)|
-|
M|ZEV571|Envío Cobros en Metálico|
A|Caja|
S|Movimientos|
M|CX015|Buscar|
-|
M|CX011|Cobrar|
M|CX012|Pagar|
-|
M|CX013|Proceso|
-|
M|CX030|Arquear|
=
S|Informes|
M|CX021|Pendiente de Arquear|
-|
M|CX020|Listado Movimientos|
=
S|Tablas|
M|CX002|Cajas|
-|
M|CX005|Operaciones|
M|CX004|Formas de Pago|
A|CRM|
S|Prospectos / Clientes|
M|CRM001|Entrar|
M|CRM010|Buscar|
-|
M|CRM016|Listado|
=
S|Actividades|
M|CRM003|Entrar|
M|CRM004|Buscar|
-|
M|CRM005|Listado|
-|
M|CRM021|Planificación|
-|
M|CRM020|Pendientes|
=
S|Informes|
M|CRM030|Analisis Resultados|
=
)",
    R"(S|Campañas|
M|OT028|Entrar|
M|OT028B|Buscar|
=
S|Tablas|
M|CRM070|Tipos Actividad|
M|CRM072|Medios Actividad|
A|Personal|
S|Empleados|
M|PE002|Entrar|
M|PE010|Buscar|
-|
M|PE030|Presencia Mensual|
-|
M|PE020|Listado|
S|Horarios|
M|PE201|Entrar|
-|
M|PE220|Calendario Fiestas|
=
S|Ausencias|
M|PE017|Tabla Ausencias|
-|
M|PE040|Cambios Masivos|
S|Informes|
M|PE302|Incidencias Marcajes|
-|
M|PE301|Histórico Presencia|
-|
M|PE330|Horas Extras|
-|
M|PE305|Estadística Ausencias|
=
S|Tablas|
M|PE014|Centros|
M|PE015|Departamentos|
-|
M|PE050|Categorías|
-|
M|PE016|Causas Inactividad / Baja|
A|Sistema|
S|Base Datos|
M|SI104|Copia Seguridad|R
-|
M|SI105|Restaurar Copia|R
-|
M|SI051|Conectar |
M|GN907|Sesiones Activas|
=
S|Configuración|
M|SI115|Parámetros Generales|R
S|Auditoría|
M|GN110A|Histórico Accesos|
-|
M|GN110|Histórico Cambios en Tablas|
-|
M|GN112|Borrar Históricos|R
=
S|Módulos Personalizados|
M|GN062|Tablas|
-|
M|GN060|Informes|
-|
M|GN061|Procesos|
=
S|Empresas|
M|GN900|Seleccionar              F5|
-|
M|SI102|Crear|
-|
M|SI101|Modificar / Borrar|R
-|
M|GN911|Importar empresa DEMO|R
=
S|Usuarios|
M|GN081|Crear / Modificar|R
M|GN085|Grupos y Permisos|R
-|
M|SI201|Cambiar Contraseña|
-|
M|SI200|Cerrar Sesión     Ctrl+Alt+C|
=
S|Tablas|
M|GN031|Contadores|R
-|
M|GN009|Tipos IVA|
M|GN053|Tipos IRPF|
M|GN032|Centros|
M|GN004|Tarifas|
M|GN026|Centrales de Compras|
-|
M|GN045|Centros Administrativos|
-|
M|GN005|Formas de Pago|
M|GN007|Tipos de Efectos|
-|
M|GN001|Paises|
M|GN039|Codigos Postales|
M|GN028|Idiomas|
M|GN029|Traducción Textos|
-|
M|GN044|Bancos (BIC)|
M|GN012|Monedas|
M|GN013|Cotizaciones|
-|
M|GN036|Actividades|
-|
M|GN002|Transportistas|
M|GN043|Incoterms|
S|Cuentas Contables|
M|GN008|Grupos Negocio|
M|GN030|Grupos Productos|
-|
M|GN010|Configurar |
=
S|Documentos|
M|GN097|Diseño de Documentos|
=
S|Utilidades|
M|GN087|Limpiar NIF|R
)",
    R"(-|
M|GN091|Recalcular|R
-|
M|GN088|Conversión a SEPA|R
-|
M|GN903|Puesta a Cero|R
=
S|eCommerce - vumo|
M|JQ020|Sincronizar|
-|
M|JQ021|Importar de Vumo|
M|JQ022|Exportar a Vumo|
-|
M|JQ099|Parámetros|R
=
S|eCommerce-PrestaShop|
M|GN071|Parámetros|R
S|Mobile - Vesk|
M|TP011|Enviar|
M|TP012|Recibir|
)"
};

// Tells whether one option mark is switched on. The marks are tied to the options only here, so a
// new mark used in the rows needs its own line in this function.
bool OptionOn(const QString& mark, const TInstallationOptions& options)
{
    if (mark == QLatin1String("I1")) return options.LeadTimeAnalyses;
    if (mark == QLatin1String("I2")) return options.ShopLink;
    if (mark == QLatin1String("I3")) return options.ToursLink;
    // A mark that is none of the three does not hide its row.
    return true;
}

// True when every option mark among `marks` is on.
bool Present(const QString& marks, const TInstallationOptions& options)
{
    // The marks are separated by commas and all the option marks must be on: "R,I2" is present
    // only with ShopLink. R and H do not begin with "I", so they are passed over here and handled
    // where the module is added. An empty text has no marks, and its row is present.
    for (const QString& m : marks.split(u',', Qt::SkipEmptyParts))
        if (m.startsWith(u'I') && !OptionOn(m, options)) return false;
    return true;
}

} // namespace

TInstallationOptions ReadInstallationOptions()
{
    TkxApplicationRegistry reg(QStringLiteral("\\Software\\VAVAZ\\ZIZIZUVI\\Instalacion"));
    TInstallationOptions o;
    // Only the value 1 switches an option on. A missing value reads as 0, so an installation
    // without these registry values gets the menu without the optional rows.
    o.LeadTimeAnalyses = reg.ReadInteger(QStringLiteral("AnalisisPlazos"), 0) == 1;
    o.ShopLink = reg.ReadInteger(QStringLiteral("TiendaExterna"), 0) == 1;
    o.ToursLink = reg.ReadInteger(QStringLiteral("Durev"), 0) == 1;
    // The name the structure starts with is passed as the default, so it stays when the registry
    // has none.
    o.ShopName = reg.ReadString(QStringLiteral("NombreTienda"), o.ShopName);
    return o;
}

// Fills the catalogue in the order of the rows and returns the first sub-area entry of the
// "Taller" area, or null when no such entry was added. The options are taken as passed: to apply a
// changed option the catalogue has to be built again.
TkxModule* RegisterMenuModules(TkxModulesCollection& catalogue, const TInstallationOptions& options)
{
    // A second call replaces the menu instead of adding a second copy. The entry returned by an
    // earlier call and whatever was set on the old entries, such as group rights, should be taken
    // as gone and obtained again.
    catalogue.Clear();
    TkxModule* workshop = nullptr;
    bool inWorkshop = false;
    // These states live outside both loops because the table is cut into several literals at
    // arbitrary rows. The "Marcajes" sub-area of "Producción", for example, starts in the second
    // literal and its row PR563 opens the third; resetting the states per literal would lose the
    // area and sub-area it belongs to.
    bool areaOn = true, subAreaOn = true;
    for (const char* chunk : kRows) {
        // The captions have accented letters, so the bytes are read as UTF-8. Each literal ends in
        // a line break, and skipping empty parts drops the empty line this would leave, for which
        // the lookup of the first character below would fail.
        const QStringList lines = QString::fromUtf8(chunk).split(u'\n', Qt::SkipEmptyParts);
        for (const QString& line : lines) {
            // Empty fields are kept here, unlike in the split of lines, because position gives a
            // field its meaning: "S||" yields "S" and two empty texts, a sub-area with an empty
            // caption and no option. Spaces within a caption are kept too.
            const QStringList f = line.split(u'|');
            // The first character decides the kind of row. A row that begins with another
            // character than the five tested below is passed over without a message.
            const QChar kind = f[0].at(0);
            if (kind == u'A') {
                // value() gives an empty text when the row is too short, which Present takes as no
                // option. The caption is read with f[1], so an area or sub-area row needs at least
                // two fields.
                areaOn = Present(f.value(2), options);
                // A new area also resets the sub-area state, so that a hidden sub-area at the end
                // of the previous area has no effect on this one.
                subAreaOn = areaOn;
                // The area is recognised by its caption, so renaming that row without changing
                // this text would make the function return null.
                inWorkshop = f[1] == QLatin1String("Taller");
                if (areaOn) catalogue.Add(0, QString(), f[1], 0, 0, 1);
            } else if (kind == u'S') {
                // A sub-area needs its area as well as its own option: under "Durev" with
                // ToursLink off, "Ventas" has no mark of its own and is still left out.
                subAreaOn = areaOn && Present(f.value(2), options);
                // The state stays false after this, which leaves out the module and separator rows
                // up to the next sub-area or area.
                if (!subAreaOn) continue;
                // The row holds a placeholder because this caption differs between installations;
                // the comparison is exact and applies to the whole caption.
                const QString caption = f[1] == QLatin1String("@SHOP") ? options.ShopName : f[1];
                TkxModule* entry = catalogue.Add(1, QString(), caption, 0, 0, 1);
                // Only the first one is kept, which in the rows is the sub-area with the empty
                // caption; "Citas" and those after it do not replace it.
                if (inWorkshop && !workshop) workshop = entry;
            } else if (kind == u'=') {
                // This separator belongs to the area's own level, so it depends on the area alone
                // and is added even after a sub-area that was left out.
                if (areaOn) catalogue.Add(1, QString(), QStringLiteral("-"), 0, 0, 1);
            } else if (kind == u'-') {
                // The option of a separator is in field 1, not in field 3 as for a module. It lets
                // a separator go together with its module: around PR538 the rows are "-|I1", the
                // module with I1, and "-|". With LeadTimeAnalyses off the first two disappear and
                // one separator remains instead of two in a row.
                if (subAreaOn && Present(f.value(1), options)) catalogue.Add(2, QString(), QStringLiteral("-"), 0, 0, 1);
            } else if (kind == u'M') {
                const QString marks = f.value(3);
                // The sub-area is tested first, so a module's own mark can take it out of a
                // present sub-area but cannot bring it into one that is left out.
                if (!subAreaOn || !Present(marks, options)) continue;
                // Here the marks are wanted as whole words for the R and H tests. Codes are not
                // unique among the rows: CA003 stands under "Contable" and "Cartera", and OT050
                // under "Producción" and "Taller". Each row adds its own entry, so code that looks
                // for a module by its code must allow for more than one.
                const QStringList m = marks.split(u',', Qt::SkipEmptyParts);
                // R sets the fourth argument to 1 and H sets the last one to 0. "M|ZEV597|Exportar
                // Empresa|R" becomes Add(2, "ZEV597", "Exportar Empresa", 1, 0, 1), and PV302MF,
                // marked H, ends in 0, 0, 0. A hidden module is therefore still in the catalogue,
                // unlike one whose option is off.
                catalogue.Add(2, f[1], f[2], m.contains(QStringLiteral("R")) ? 1 : 0, 0,
                              m.contains(QStringLiteral("H")) ? 0 : 1);
            }
        }
    }
    return workshop;
}

} // namespace app
