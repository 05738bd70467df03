#!/usr/bin/env python3
"""Writes the accounting files that a new database and a new company load
(data/ZEV/):

  - ZEVPlanContable.txt: the chart of accounts for small and medium
    companies in force in Spain (Plan General de Contabilidad de Pequeñas y
    Medianas Empresas, Real Decreto 1515/2007, fifth part "Cuadro de
    cuentas", as amended by Real Decreto 602/2016): groups 1 to 7, their
    subgroups and every account and sub-account of three and four digits of
    the official list with its official title, typed by hand below; then
    the eight-digit sub-accounts that the program's defaults post to (the
    company's VAT types, accounting groups, withholding types, cash-desk
    payment methods, cash-basis VAT and the sales posting's accounts), and
    the four-digit account above each of them where the official list has
    none, titled as its three-digit account.
  - ZEVModelosAsiento.txt: a few entry models (a sale and a purchase with
    VAT, a collection, a payment, a bank charge) whose amounts are entry-model
    formulas (AstCuadre, FraTotal, FraTotalCuotas ...).
  - Informes/NURINF*.TXT: the abbreviated balance sheet and the profit and
    loss account of the small and medium companies' models, as report
    definitions whose formulas are account references (a balance is debit
    minus credit, so equity, liabilities and income are written negated)
    and running totals; every formula is checked here against the formula
    language of the report generator.

The files are tab-separated Windows-1252 text with CRLF line ends, as the
program's text-file component reads them. Run:
    python3 scripts/make-accounting-files.py
"""
import pathlib
import re

OUT = pathlib.Path(__file__).resolve().parent.parent / "data" / "ZEV"

# ---------------------------------------------------------------- chart
# One account a line: code, blank, official title.
CHART = """
1 FINANCIACIÓN BÁSICA
10 CAPITAL
100 Capital social
101 Fondo social
102 Capital
103 Socios por desembolsos no exigidos
1030 Socios por desembolsos no exigidos, capital social
1034 Socios por desembolsos no exigidos, capital pendiente de inscripción
104 Socios por aportaciones no dinerarias pendientes
1040 Socios por aportaciones no dinerarias pendientes, capital social
1044 Socios por aportaciones no dinerarias pendientes, capital pendiente de inscripción
108 Acciones o participaciones propias en situaciones especiales
109 Acciones o participaciones propias para reducción de capital
11 RESERVAS Y OTROS INSTRUMENTOS DE PATRIMONIO NETO
110 Prima de emisión o asunción
112 Reserva legal
113 Reservas voluntarias
114 Reservas especiales
1140 Reservas para acciones o participaciones de la sociedad dominante
1141 Reservas estatutarias
1142 Reserva por capital amortizado
1144 Reservas por acciones propias aceptadas en garantía
118 Aportaciones de socios o propietarios
119 Diferencias por ajuste del capital a euros
12 RESULTADOS PENDIENTES DE APLICACIÓN
120 Remanente
121 Resultados negativos de ejercicios anteriores
129 Resultado del ejercicio
13 SUBVENCIONES, DONACIONES Y AJUSTES POR CAMBIOS DE VALOR
130 Subvenciones oficiales de capital
131 Donaciones y legados de capital
132 Otras subvenciones, donaciones y legados
137 Ingresos fiscales a distribuir en varios ejercicios
1370 Ingresos fiscales por diferencias permanentes a distribuir en varios ejercicios
1371 Ingresos fiscales por deducciones y bonificaciones a distribuir en varios ejercicios
14 PROVISIONES
141 Provisión para impuestos
142 Provisión para otras responsabilidades
143 Provisión por desmantelamiento, retiro o rehabilitación del inmovilizado
145 Provisión para actuaciones medioambientales
15 DEUDAS A LARGO PLAZO CON CARACTERÍSTICAS ESPECIALES
150 Acciones o participaciones a largo plazo consideradas como pasivos financieros
153 Desembolsos no exigidos por acciones o participaciones consideradas como pasivos financieros
1533 Desembolsos no exigidos, empresas del grupo
1534 Desembolsos no exigidos, empresas asociadas
1535 Desembolsos no exigidos, otras partes vinculadas
1536 Otros desembolsos no exigidos
154 Aportaciones no dinerarias pendientes por acciones o participaciones consid. pasivos financieros
1543 Aportaciones no dinerarias pendientes, empresas del grupo
1544 Aportaciones no dinerarias pendientes, empresas asociadas
1545 Aportaciones no dinerarias pendientes, otras partes vinculadas
1546 Otras aportaciones no dinerarias pendientes
16 DEUDAS A LARGO PLAZO CON PARTES VINCULADAS
160 Deudas a largo plazo con entidades de crédito vinculadas
1603 Deudas a largo plazo con entidades de crédito, empresas del grupo
1604 Deudas a largo plazo con entidades de crédito, empresas asociadas
1605 Deudas a largo plazo con otras entidades de crédito vinculadas
161 Proveedores de inmovilizado a largo plazo, partes vinculadas
1613 Proveedores de inmovilizado a largo plazo, empresas del grupo
1614 Proveedores de inmovilizado a largo plazo, empresas asociadas
1615 Proveedores de inmovilizado a largo plazo, otras partes vinculadas
162 Acreedores por arrendamiento financiero a largo plazo, partes vinculadas
1623 Acreedores por arrendamiento financiero a largo plazo, empresas del grupo
1624 Acreedores por arrendamiento financiero a largo plazo, empresas asociadas
1625 Acreedores por arrendamiento financiero a largo plazo, otras partes vinculadas
163 Otras deudas a largo plazo con partes vinculadas
1633 Otras deudas a largo plazo, empresas del grupo
1634 Otras deudas a largo plazo, empresas asociadas
1635 Otras deudas a largo plazo, con otras partes vinculadas
17 DEUDAS A LARGO PLAZO POR PRÉSTAMOS RECIBIDOS, EMPRÉSTITOS Y OTROS CONCEPTOS
170 Deudas a largo plazo con entidades de crédito
171 Deudas a largo plazo
172 Deudas a largo plazo transformables en subvenciones, donaciones y legados
173 Proveedores de inmovilizado a largo plazo
174 Acreedores por arrendamiento financiero a largo plazo
175 Efectos a pagar a largo plazo
176 Pasivos por derivados financieros a largo plazo
177 Obligaciones y bonos
179 Deudas representadas en otros valores negociables
18 PASIVOS POR FIANZAS, GARANTÍAS Y OTROS CONCEPTOS A LARGO PLAZO
180 Fianzas recibidas a largo plazo
181 Anticipos recibidos por ventas o prestaciones de servicios a largo plazo
185 Depósitos recibidos a largo plazo
189 Garantías financieras a largo plazo
19 SITUACIONES TRANSITORIAS DE FINANCIACIÓN
190 Acciones o participaciones emitidas
192 Suscriptores de acciones
194 Capital emitido pendiente de inscripción
195 Acciones o participaciones emitidas consideradas como pasivos financieros
197 Suscriptores de acciones consideradas como pasivos financieros
199 Acciones o participaciones emitidas consideradas como pasivos financieros pendientes de inscripción
2 ACTIVO NO CORRIENTE
20 INMOVILIZACIONES INTANGIBLES
200 Investigación
201 Desarrollo
202 Concesiones administrativas
203 Propiedad industrial
204 Fondo de comercio
205 Derechos de traspaso
206 Aplicaciones informáticas
209 Anticipos para inmovilizaciones intangibles
21 INMOVILIZACIONES MATERIALES
210 Terrenos y bienes naturales
211 Construcciones
212 Instalaciones técnicas
213 Maquinaria
214 Utillaje
215 Otras instalaciones
216 Mobiliario
217 Equipos para procesos de información
218 Elementos de transporte
219 Otro inmovilizado material
22 INVERSIONES INMOBILIARIAS
220 Inversiones en terrenos y bienes naturales
221 Inversiones en construcciones
23 INMOVILIZACIONES MATERIALES EN CURSO
230 Adaptación de terrenos y bienes naturales
231 Construcciones en curso
232 Instalaciones técnicas en montaje
233 Maquinaria en montaje
237 Equipos para procesos de información en montaje
239 Anticipos para inmovilizaciones materiales
24 INVERSIONES FINANCIERAS A LARGO PLAZO EN PARTES VINCULADAS
240 Participaciones a largo plazo en partes vinculadas
2403 Participaciones a largo plazo en empresas del grupo
2404 Participaciones a largo plazo en empresas asociadas
2405 Participaciones a largo plazo en otras partes vinculadas
241 Valores representativos de deuda a largo plazo de partes vinculadas
2413 Valores representativos de deuda a largo plazo de empresas del grupo
2414 Valores representativos de deuda a largo plazo de empresas asociadas
2415 Valores representativos de deuda a largo plazo de otras partes vinculadas
242 Créditos a largo plazo a partes vinculadas
2423 Créditos a largo plazo a empresas del grupo
2424 Créditos a largo plazo a empresas asociadas
2425 Créditos a largo plazo a otras partes vinculadas
249 Desembolsos pendientes sobre participaciones a largo plazo en partes vinculadas
2493 Desembolsos pendientes sobre participaciones a largo plazo en empresas del grupo
2494 Desembolsos pendientes sobre participaciones a largo plazo en empresas asociadas
2495 Desembolsos pendientes sobre participaciones a largo plazo en otras partes vinculadas
25 OTRAS INVERSIONES FINANCIERAS A LARGO PLAZO
250 Inversiones financieras a largo plazo en instrumentos de patrimonio
251 Valores representativos de deuda a largo plazo
252 Créditos a largo plazo
253 Créditos a largo plazo por enajenación de inmovilizado
254 Créditos a largo plazo al personal
255 Activos por derivados financieros a largo plazo
258 Imposiciones a largo plazo
259 Desembolsos pendientes sobre participaciones en el patrimonio neto a largo plazo
26 FIANZAS Y DEPÓSITOS CONSTITUIDOS A LARGO PLAZO
260 Fianzas constituidas a largo plazo
265 Depósitos constituidos a largo plazo
28 AMORTIZACIÓN ACUMULADA DEL INMOVILIZADO
280 Amortización acumulada del inmovilizado intangible
2800 Amortización acumulada de investigación
2801 Amortización acumulada de desarrollo
2802 Amortización acumulada de concesiones administrativas
2803 Amortización acumulada de propiedad industrial
2804 Amortización acumulada de fondo de comercio
2805 Amortización acumulada de derechos de traspaso
2806 Amortización acumulada de aplicaciones informáticas
281 Amortización acumulada del inmovilizado material
2811 Amortización acumulada de construcciones
2812 Amortización acumulada de instalaciones técnicas
2813 Amortización acumulada de maquinaria
2814 Amortización acumulada de utillaje
2815 Amortización acumulada de otras instalaciones
2816 Amortización acumulada de mobiliario
2817 Amortización acumulada de equipos para procesos de información
2818 Amortización acumulada de elementos de transporte
2819 Amortización acumulada de otro inmovilizado material
282 Amortización acumulada de las inversiones inmobiliarias
29 DETERIORO DE VALOR DE ACTIVOS NO CORRIENTES
290 Deterioro de valor del inmovilizado intangible
2900 Deterioro de valor de investigación
2901 Deterioro de valor de desarrollo
2902 Deterioro de valor de concesiones administrativas
2903 Deterioro de valor de propiedad industrial
2905 Deterioro de valor de derechos de traspaso
2906 Deterioro de valor de aplicaciones informáticas
291 Deterioro de valor del inmovilizado material
2910 Deterioro de valor de terrenos y bienes naturales
2911 Deterioro de valor de construcciones
2912 Deterioro de valor de instalaciones técnicas
2913 Deterioro de valor de maquinaria
2914 Deterioro de valor de utillaje
2915 Deterioro de valor de otras instalaciones
2916 Deterioro de valor de mobiliario
2917 Deterioro de valor de equipos para procesos de información
2918 Deterioro de valor de elementos de transporte
2919 Deterioro de valor de otro inmovilizado material
292 Deterioro de valor de las inversiones inmobiliarias
2920 Deterioro de valor de los terrenos y bienes naturales
2921 Deterioro de valor de construcciones
293 Deterioro de valor de participaciones a largo plazo en partes vinculadas
2933 Deterioro de valor de participaciones a largo plazo en empresas del grupo
2934 Deterioro de valor de participaciones a largo plazo en empresas asociadas
2935 Deterioro de valor de participaciones a largo plazo en otras partes vinculadas
294 Deterioro de valor de valores representativos de deuda a largo plazo de partes vinculadas
2943 Deterioro de valor de valores representativos de deuda a largo plazo de empresas del grupo
2944 Deterioro de valor de valores representativos de deuda a largo plazo de empresas asociadas
2945 Deterioro de valor de valores representativos de deuda a largo plazo de otras partes vinculadas
295 Deterioro de valor de créditos a largo plazo a partes vinculadas
2953 Deterioro de valor de créditos a largo plazo a empresas del grupo
2954 Deterioro de valor de créditos a largo plazo a empresas asociadas
2955 Deterioro de valor de créditos a largo plazo a otras partes vinculadas
297 Deterioro de valor de valores representativos de deuda a largo plazo
298 Deterioro de valor de créditos a largo plazo
3 EXISTENCIAS
30 COMERCIALES
300 Mercaderías A
301 Mercaderías B
31 MATERIAS PRIMAS
310 Materias primas A
311 Materias primas B
32 OTROS APROVISIONAMIENTOS
320 Elementos y conjuntos incorporables
321 Combustibles
322 Repuestos
325 Materiales diversos
326 Embalajes
327 Envases
328 Material de oficina
33 PRODUCTOS EN CURSO
330 Productos en curso A
331 Productos en curso B
34 PRODUCTOS SEMITERMINADOS
340 Productos semiterminados A
341 Productos semiterminados B
35 PRODUCTOS TERMINADOS
350 Productos terminados A
351 Productos terminados B
36 SUBPRODUCTOS, RESIDUOS Y MATERIALES RECUPERADOS
360 Subproductos A
361 Subproductos B
365 Residuos A
366 Residuos B
368 Materiales recuperados A
369 Materiales recuperados B
39 DETERIORO DE VALOR DE LAS EXISTENCIAS
390 Deterioro de valor de las mercaderías
391 Deterioro de valor de las materias primas
392 Deterioro de valor de otros aprovisionamientos
393 Deterioro de valor de los productos en curso
394 Deterioro de valor de los productos semiterminados
395 Deterioro de valor de los productos terminados
396 Deterioro de valor de los subproductos, residuos y materiales recuperados
4 ACREEDORES Y DEUDORES POR OPERACIONES COMERCIALES
40 PROVEEDORES
400 Proveedores
4000 Proveedores (euros)
4004 Proveedores (moneda extranjera)
4009 Proveedores, facturas pendientes de recibir o de formalizar
401 Proveedores, efectos comerciales a pagar
403 Proveedores, empresas del grupo
4030 Proveedores, empresas del grupo (euros)
4031 Efectos comerciales a pagar, empresas del grupo
4034 Proveedores, empresas del grupo (moneda extranjera)
4036 Envases y embalajes a devolver a proveedores, empresas del grupo
4039 Proveedores, empresas del grupo, facturas pendientes de recibir o de formalizar
404 Proveedores, empresas asociadas
405 Proveedores, otras partes vinculadas
406 Envases y embalajes a devolver a proveedores
407 Anticipos a proveedores
41 ACREEDORES VARIOS
410 Acreedores por prestaciones de servicios
4100 Acreedores por prestaciones de servicios (euros)
4104 Acreedores por prestaciones de servicios (moneda extranjera)
4109 Acreedores por prestaciones de servicios, facturas pendientes de recibir o de formalizar
411 Acreedores, efectos comerciales a pagar
419 Acreedores por operaciones en común
43 CLIENTES
430 Clientes
4300 Clientes (euros)
4304 Clientes (moneda extranjera)
4309 Clientes, facturas pendientes de formalizar
431 Clientes, efectos comerciales a cobrar
4310 Efectos comerciales en cartera
4311 Efectos comerciales descontados
4312 Efectos comerciales en gestión de cobro
4315 Efectos comerciales impagados
432 Clientes, operaciones de «factoring»
433 Clientes, empresas del grupo
4330 Clientes empresas del grupo (euros)
4331 Efectos comerciales a cobrar, empresas del grupo
4332 Clientes empresas del grupo, operaciones de «factoring»
4334 Clientes empresas del grupo (moneda extranjera)
4336 Clientes empresas del grupo de dudoso cobro
4337 Envases y embalajes a devolver a clientes, empresas del grupo
4339 Clientes empresas del grupo, facturas pendientes de formalizar
434 Clientes, empresas asociadas
435 Clientes, otras partes vinculadas
436 Clientes de dudoso cobro
437 Envases y embalajes a devolver por clientes
438 Anticipos de clientes
44 DEUDORES VARIOS
440 Deudores
4400 Deudores (euros)
4404 Deudores (moneda extranjera)
4409 Deudores, facturas pendientes de formalizar
441 Deudores, efectos comerciales a cobrar
4410 Deudores, efectos comerciales en cartera
4411 Deudores, efectos comerciales descontados
4412 Deudores, efectos comerciales en gestión de cobro
4415 Deudores, efectos comerciales impagados
446 Deudores de dudoso cobro
449 Deudores por operaciones en común
46 PERSONAL
460 Anticipos de remuneraciones
465 Remuneraciones pendientes de pago
466 Remuneraciones mediante sistemas de aportación definida pendientes de pago
47 ADMINISTRACIONES PÚBLICAS
470 Hacienda Pública, deudora por diversos conceptos
4700 Hacienda Pública, deudora por IVA
4708 Hacienda Pública, deudora por subvenciones concedidas
4709 Hacienda Pública, deudora por devolución de impuestos
471 Organismos de la Seguridad Social, deudores
472 Hacienda Pública, IVA soportado
473 Hacienda Pública, retenciones y pagos a cuenta
474 Activos por impuesto diferido
4740 Activos por diferencias temporarias deducibles
4742 Derechos por deducciones y bonificaciones pendientes de aplicar
4745 Crédito por pérdidas a compensar del ejercicio
475 Hacienda Pública, acreedora por conceptos fiscales
4750 Hacienda Pública, acreedora por IVA
4751 Hacienda Pública, acreedora por retenciones practicadas
4752 Hacienda Pública, acreedora por impuesto sobre sociedades
4758 Hacienda Pública, acreedora por subvenciones a reintegrar
476 Organismos de la Seguridad Social, acreedores
477 Hacienda Pública, IVA repercutido
479 Pasivos por diferencias temporarias imponibles
48 AJUSTES POR PERIODIFICACIÓN
480 Gastos anticipados
485 Ingresos anticipados
49 DETERIORO DE VALOR DE CRÉDITOS COMERCIALES Y PROVISIONES A CORTO PLAZO
490 Deterioro de valor de créditos por operaciones comerciales
493 Deterioro de valor de créditos por operaciones comerciales con partes vinculadas
4933 Deterioro de valor de créditos por operaciones comerciales con empresas del grupo
4934 Deterioro de valor de créditos por operaciones comerciales con empresas asociadas
4935 Deterioro de valor de créditos por operaciones comerciales con otras partes vinculadas
499 Provisiones por operaciones comerciales
4994 Provisión por contratos onerosos
4999 Provisión para otras operaciones comerciales
5 CUENTAS FINANCIERAS
50 EMPRÉSTITOS, DEUDAS CON CARACTERÍSTICAS ESPECIALES Y OTRAS EMISIONES ANÁLOGAS A CORTO PLAZO
500 Obligaciones y bonos a corto plazo
502 Acciones o participaciones a corto plazo consideradas como pasivos financieros
505 Deudas representadas en otros valores negociables a corto plazo
506 Intereses a corto plazo de empréstitos y otras emisiones análogas
507 Dividendos de acciones o participaciones consideradas como pasivos financieros
509 Valores negociables amortizados
5090 Obligaciones y bonos amortizados
5095 Otros valores negociables amortizados
51 DEUDAS A CORTO PLAZO CON PARTES VINCULADAS
510 Deudas a corto plazo con entidades de crédito vinculadas
5103 Deudas a corto plazo con entidades de crédito, empresas del grupo
5104 Deudas a corto plazo con entidades de crédito, empresas asociadas
5105 Deudas a corto plazo con otras entidades de crédito vinculadas
511 Proveedores de inmovilizado a corto plazo, partes vinculadas
5113 Proveedores de inmovilizado a corto plazo, empresas del grupo
5114 Proveedores de inmovilizado a corto plazo, empresas asociadas
5115 Proveedores de inmovilizado a corto plazo, otras partes vinculadas
512 Acreedores por arrendamiento financiero a corto plazo, partes vinculadas
5123 Acreedores por arrendamiento financiero a corto plazo, empresas del grupo
5124 Acreedores por arrendamiento financiero a corto plazo, empresas asociadas
5125 Acreedores por arrendamiento financiero a corto plazo, otras partes vinculadas
513 Otras deudas a corto plazo con partes vinculadas
5133 Otras deudas a corto plazo con empresas del grupo
5134 Otras deudas a corto plazo con empresas asociadas
5135 Otras deudas a corto plazo con otras partes vinculadas
514 Intereses a corto plazo de deudas con partes vinculadas
5143 Intereses a corto plazo de deudas, empresas del grupo
5144 Intereses a corto plazo de deudas, empresas asociadas
5145 Intereses a corto plazo de deudas, otras partes vinculadas
52 DEUDAS A CORTO PLAZO POR PRÉSTAMOS RECIBIDOS Y OTROS CONCEPTOS
520 Deudas a corto plazo con entidades de crédito
5200 Préstamos a corto plazo de entidades de crédito
5201 Deudas a corto plazo por crédito dispuesto
5208 Deudas por efectos descontados
5209 Deudas por operaciones de «factoring»
521 Deudas a corto plazo
522 Deudas a corto plazo transformables en subvenciones, donaciones y legados
523 Proveedores de inmovilizado a corto plazo
524 Acreedores por arrendamiento financiero a corto plazo
525 Efectos a pagar a corto plazo
526 Dividendo activo a pagar
527 Intereses a corto plazo de deudas con entidades de crédito
528 Intereses a corto plazo de deudas
529 Provisiones a corto plazo
5291 Provisión a corto plazo para impuestos
5292 Provisión a corto plazo para otras responsabilidades
5293 Provisión a corto plazo por desmantelamiento, retiro o rehabilitación del inmovilizado
5295 Provisión a corto plazo para actuaciones medioambientales
53 INVERSIONES FINANCIERAS A CORTO PLAZO EN PARTES VINCULADAS
530 Participaciones a corto plazo en partes vinculadas
5303 Participaciones a corto plazo en empresas del grupo
5304 Participaciones a corto plazo en empresas asociadas
5305 Participaciones a corto plazo en otras partes vinculadas
531 Valores representativos de deuda a corto plazo de partes vinculadas
5313 Valores representativos de deuda a corto plazo de empresas del grupo
5314 Valores representativos de deuda a corto plazo de empresas asociadas
5315 Valores representativos de deuda a corto plazo de otras partes vinculadas
532 Créditos a corto plazo a partes vinculadas
5323 Créditos a corto plazo a empresas del grupo
5324 Créditos a corto plazo a empresas asociadas
5325 Créditos a corto plazo a otras partes vinculadas
533 Intereses a corto plazo de valores representativos de deuda de partes vinculadas
5333 Intereses a corto plazo de valores representativos de deuda de empresas del grupo
5334 Intereses a corto plazo de valores representativos de deuda de empresas asociadas
5335 Intereses a corto plazo de valores representativos de deuda de otras partes vinculadas
534 Intereses a corto plazo de créditos a partes vinculadas
5343 Intereses a corto plazo de créditos a empresas del grupo
5344 Intereses a corto plazo de créditos a empresas asociadas
5345 Intereses a corto plazo de créditos a otras partes vinculadas
535 Dividendo a cobrar de inversiones financieras en partes vinculadas
5353 Dividendo a cobrar de empresas del grupo
5354 Dividendo a cobrar de empresas asociadas
5355 Dividendo a cobrar de otras partes vinculadas
539 Desembolsos pendientes sobre participaciones a corto plazo en partes vinculadas
5393 Desembolsos pendientes sobre participaciones a corto plazo en empresas del grupo
5394 Desembolsos pendientes sobre participaciones a corto plazo en empresas asociadas
5395 Desembolsos pendientes sobre participaciones a corto plazo en otras partes vinculadas
54 OTRAS INVERSIONES FINANCIERAS A CORTO PLAZO
540 Inversiones financieras a corto plazo en instrumentos de patrimonio
541 Valores representativos de deuda a corto plazo
542 Créditos a corto plazo
543 Créditos a corto plazo por enajenación de inmovilizado
544 Créditos a corto plazo al personal
545 Dividendo a cobrar
546 Intereses a corto plazo de valores representativos de deudas
547 Intereses a corto plazo de créditos
548 Imposiciones a corto plazo
549 Desembolsos pendientes sobre participaciones en el patrimonio neto a corto plazo
55 OTRAS CUENTAS NO BANCARIAS
550 Titular de la explotación
551 Cuenta corriente con socios y administradores
552 Cuenta corriente con otras personas y entidades vinculadas
5523 Cuenta corriente con empresas del grupo
5524 Cuenta corriente con empresas asociadas
5525 Cuenta corriente con otras partes vinculadas
554 Cuenta corriente con uniones temporales de empresas y comunidades de bienes
555 Partidas pendientes de aplicación
556 Desembolsos exigidos sobre participaciones en el patrimonio neto
5563 Desembolsos exigidos sobre participaciones, empresas del grupo
5564 Desembolsos exigidos sobre participaciones, empresas asociadas
5565 Desembolsos exigidos sobre participaciones, otras partes vinculadas
5566 Desembolsos exigidos sobre participaciones de otras empresas
557 Dividendo activo a cuenta
558 Socios por desembolsos exigidos
5580 Socios por desembolsos exigidos sobre acciones o participaciones ordinarias
5585 Socios por desembolsos exigidos sobre acciones o participaciones consid. pasivos financieros
559 Derivados financieros a corto plazo
5590 Activos por derivados financieros a corto plazo
5595 Pasivos por derivados financieros a corto plazo
56 FIANZAS Y DEPÓSITOS RECIBIDOS Y CONSTITUIDOS A CORTO PLAZO Y AJUSTES POR PERIODIFICACIÓN
560 Fianzas recibidas a corto plazo
561 Depósitos recibidos a corto plazo
565 Fianzas constituidas a corto plazo
566 Depósitos constituidos a corto plazo
567 Intereses pagados por anticipado
568 Intereses cobrados por anticipado
569 Garantías financieras a corto plazo
57 TESORERÍA
570 Caja, euros
571 Caja, moneda extranjera
572 Bancos e instituciones de crédito c/c vista, euros
573 Bancos e instituciones de crédito c/c vista, moneda extranjera
574 Bancos e instituciones de crédito, cuentas de ahorro, euros
575 Bancos e instituciones de crédito, cuentas de ahorro, moneda extranjera
576 Inversiones a corto plazo de gran liquidez
59 DETERIORO DEL VALOR DE INVERSIONES FINANCIERAS A CORTO PLAZO
593 Deterioro de valor de participaciones a corto plazo en partes vinculadas
5933 Deterioro de valor de participaciones a corto plazo en empresas del grupo
5934 Deterioro de valor de participaciones a corto plazo en empresas asociadas
5935 Deterioro de valor de participaciones a corto plazo en otras partes vinculadas
594 Deterioro de valor de valores representativos de deuda a corto plazo de partes vinculadas
5943 Deterioro de valor de valores representativos de deuda a corto plazo de empresas del grupo
5944 Deterioro de valor de valores representativos de deuda a corto plazo de empresas asociadas
5945 Deterioro de valor de valores representativos de deuda a corto plazo de otras partes vinculadas
595 Deterioro de valor de créditos a corto plazo a partes vinculadas
5953 Deterioro de valor de créditos a corto plazo a empresas del grupo
5954 Deterioro de valor de créditos a corto plazo a empresas asociadas
5955 Deterioro de valor de créditos a corto plazo a otras partes vinculadas
597 Deterioro de valor de valores representativos de deuda a corto plazo
598 Deterioro de valor de créditos a corto plazo
6 COMPRAS Y GASTOS
60 COMPRAS
600 Compras de mercaderías
601 Compras de materias primas
602 Compras de otros aprovisionamientos
606 Descuentos sobre compras por pronto pago
6060 Descuentos sobre compras por pronto pago de mercaderías
6061 Descuentos sobre compras por pronto pago de materias primas
6062 Descuentos sobre compras por pronto pago de otros aprovisionamientos
607 Trabajos realizados por otras empresas
608 Devoluciones de compras y operaciones similares
6080 Devoluciones de compras de mercaderías
6081 Devoluciones de compras de materias primas
6082 Devoluciones de compras de otros aprovisionamientos
609 «Rappels» por compras
6090 «Rappels» por compras de mercaderías
6091 «Rappels» por compras de materias primas
6092 «Rappels» por compras de otros aprovisionamientos
61 VARIACIÓN DE EXISTENCIAS
610 Variación de existencias de mercaderías
611 Variación de existencias de materias primas
612 Variación de existencias de otros aprovisionamientos
62 SERVICIOS EXTERIORES
620 Gastos en investigación y desarrollo del ejercicio
621 Arrendamientos y cánones
622 Reparaciones y conservación
623 Servicios de profesionales independientes
624 Transportes
625 Primas de seguros
626 Servicios bancarios y similares
627 Publicidad, propaganda y relaciones públicas
628 Suministros
629 Otros servicios
63 TRIBUTOS
630 Impuesto sobre beneficios
6300 Impuesto corriente
6301 Impuesto diferido
631 Otros tributos
633 Ajustes negativos en la imposición sobre beneficios
634 Ajustes negativos en la imposición indirecta
6341 Ajustes negativos en IVA de activo corriente
6342 Ajustes negativos en IVA de inversiones
636 Devolución de impuestos
638 Ajustes positivos en la imposición sobre beneficios
639 Ajustes positivos en la imposición indirecta
6391 Ajustes positivos en IVA de activo corriente
6392 Ajustes positivos en IVA de inversiones
64 GASTOS DE PERSONAL
640 Sueldos y salarios
641 Indemnizaciones
642 Seguridad Social a cargo de la empresa
643 Retribuciones a largo plazo mediante sistemas de aportación definida
649 Otros gastos sociales
65 OTROS GASTOS DE GESTIÓN
650 Pérdidas de créditos comerciales incobrables
651 Resultados de operaciones en común
6510 Beneficio transferido (gestor)
6511 Pérdida soportada (partícipe o asociado no gestor)
659 Otras pérdidas en gestión corriente
66 GASTOS FINANCIEROS
660 Gastos financieros por actualización de provisiones
661 Intereses de obligaciones y bonos
6610 Intereses de obligaciones y bonos a largo plazo, empresas del grupo
6611 Intereses de obligaciones y bonos a largo plazo, empresas asociadas
6612 Intereses de obligaciones y bonos a largo plazo, otras partes vinculadas
6613 Intereses de obligaciones y bonos a largo plazo, otras empresas
6615 Intereses de obligaciones y bonos a corto plazo, empresas del grupo
6616 Intereses de obligaciones y bonos a corto plazo, empresas asociadas
6617 Intereses de obligaciones y bonos a corto plazo, otras partes vinculadas
6618 Intereses de obligaciones y bonos a corto plazo, otras empresas
662 Intereses de deudas
6620 Intereses de deudas, empresas del grupo
6621 Intereses de deudas, empresas asociadas
6622 Intereses de deudas, otras partes vinculadas
6623 Intereses de deudas con entidades de crédito
6624 Intereses de deudas, otras empresas
663 Pérdidas por valoración de instrumentos financieros por su valor razonable
664 Gastos por dividendos de acciones o participaciones consideradas como pasivos financieros
6640 Dividendos de pasivos, empresas del grupo
6641 Dividendos de pasivos, empresas asociadas
6642 Dividendos de pasivos, otras partes vinculadas
6643 Dividendos de pasivos, otras empresas
665 Intereses por descuento de efectos y operaciones de «factoring»
6650 Intereses por descuento de efectos en entidades de crédito del grupo
6651 Intereses por descuento de efectos en entidades de crédito asociadas
6652 Intereses por descuento de efectos en otras entidades de crédito vinculadas
6653 Intereses por descuento de efectos en otras entidades de crédito
6654 Intereses por operaciones de «factoring» con entidades de crédito del grupo
6655 Intereses por operaciones de «factoring» con entidades de crédito asociadas
6656 Intereses por operaciones de «factoring» con otras entidades de crédito vinculadas
6657 Intereses por operaciones de «factoring» con otras entidades de crédito
666 Pérdidas en participaciones y valores representativos de deuda
6660 Pérdidas en valores representativos de deuda a largo plazo, empresas del grupo
6661 Pérdidas en valores representativos de deuda a largo plazo, empresas asociadas
6662 Pérdidas en valores representativos de deuda a largo plazo, otras partes vinculadas
6663 Pérdidas en participaciones y valores representativos de deuda a largo plazo, otras empresas
6665 Pérdidas en participaciones y valores representativos de deuda a corto plazo, empresas del grupo
6666 Pérdidas en participaciones y valores representativos de deuda a corto plazo, empresas asociadas
6667 Pérdidas en valores representativos de deuda a corto plazo, otras partes vinculadas
6668 Pérdidas en valores representativos de deuda a corto plazo, otras empresas
667 Pérdidas de créditos no comerciales
6670 Pérdidas de créditos a largo plazo, empresas del grupo
6671 Pérdidas de créditos a largo plazo, empresas asociadas
6672 Pérdidas de créditos a largo plazo, otras partes vinculadas
6673 Pérdidas de créditos a largo plazo, otras empresas
6675 Pérdidas de créditos a corto plazo, empresas del grupo
6676 Pérdidas de créditos a corto plazo, empresas asociadas
6677 Pérdidas de créditos a corto plazo, otras partes vinculadas
6678 Pérdidas de créditos a corto plazo, otras empresas
668 Diferencias negativas de cambio
669 Otros gastos financieros
67 PÉRDIDAS PROCEDENTES DE ACTIVOS NO CORRIENTES Y GASTOS EXCEPCIONALES
670 Pérdidas procedentes del inmovilizado intangible
671 Pérdidas procedentes del inmovilizado material
672 Pérdidas procedentes de las inversiones inmobiliarias
673 Pérdidas procedentes de participaciones a largo plazo en partes vinculadas
6733 Pérdidas procedentes de participaciones a largo plazo, empresas del grupo
6734 Pérdidas procedentes de participaciones a largo plazo, empresas asociadas
6735 Pérdidas procedentes de participaciones a largo plazo, otras partes vinculadas
675 Pérdidas por operaciones con obligaciones propias
678 Gastos excepcionales
68 DOTACIONES PARA AMORTIZACIONES
680 Amortización del inmovilizado intangible
681 Amortización del inmovilizado material
682 Amortización de las inversiones inmobiliarias
69 PÉRDIDAS POR DETERIORO Y OTRAS DOTACIONES
690 Pérdidas por deterioro del inmovilizado intangible
691 Pérdidas por deterioro del inmovilizado material
692 Pérdidas por deterioro de las inversiones inmobiliarias
693 Pérdidas por deterioro de existencias
6930 Pérdidas por deterioro de productos terminados y en curso de fabricación
6931 Pérdidas por deterioro de mercaderías
6932 Pérdidas por deterioro de materias primas
6933 Pérdidas por deterioro de otros aprovisionamientos
694 Pérdidas por deterioro de créditos por operaciones comerciales
695 Dotación a la provisión por operaciones comerciales
6954 Dotación a la provisión por contratos onerosos
6959 Dotación a la provisión para otras operaciones comerciales
696 Pérdidas por deterioro de participaciones y valores representativos de deuda a largo plazo
697 Pérdidas por deterioro de créditos a largo plazo
698 Pérdidas por deterioro de participaciones y valores representativos de deuda a corto plazo
699 Pérdidas por deterioro de créditos a corto plazo
7 VENTAS E INGRESOS
70 VENTAS DE MERCADERÍAS, DE PRODUCCIÓN PROPIA, DE SERVICIOS, ETC.
700 Ventas de mercaderías
701 Ventas de productos terminados
702 Ventas de productos semiterminados
703 Ventas de subproductos y residuos
704 Ventas de envases y embalajes
705 Prestaciones de servicios
706 Descuentos sobre ventas por pronto pago
7060 Descuentos sobre ventas por pronto pago de mercaderías
7061 Descuentos sobre ventas por pronto pago de productos terminados
7062 Descuentos sobre ventas por pronto pago de productos semiterminados
7063 Descuentos sobre ventas por pronto pago de subproductos y residuos
708 Devoluciones de ventas y operaciones similares
7080 Devoluciones de ventas de mercaderías
7081 Devoluciones de ventas de productos terminados
7082 Devoluciones de ventas de productos semiterminados
7083 Devoluciones de ventas de subproductos y residuos
7084 Devoluciones de ventas de envases y embalajes
709 «Rappels» sobre ventas
7090 «Rappels» sobre ventas de mercaderías
7091 «Rappels» sobre ventas de productos terminados
7092 «Rappels» sobre ventas de productos semiterminados
7093 «Rappels» sobre ventas de subproductos y residuos
7094 «Rappels» sobre ventas de envases y embalajes
71 VARIACIÓN DE EXISTENCIAS
710 Variación de existencias de productos en curso
711 Variación de existencias de productos semiterminados
712 Variación de existencias de productos terminados
713 Variación de existencias de subproductos, residuos y materiales recuperados
73 TRABAJOS REALIZADOS PARA LA EMPRESA
730 Trabajos realizados para el inmovilizado intangible
731 Trabajos realizados para el inmovilizado material
732 Trabajos realizados en inversiones inmobiliarias
733 Trabajos realizados para el inmovilizado material en curso
74 SUBVENCIONES, DONACIONES Y LEGADOS
740 Subvenciones, donaciones y legados a la explotación
746 Subvenciones, donaciones y legados de capital transferidos al resultado del ejercicio
747 Otras subvenciones, donaciones y legados transferidos al resultado del ejercicio
75 OTROS INGRESOS DE GESTIÓN
751 Resultados de operaciones en común
7510 Pérdida transferida (gestor)
7511 Beneficio atribuido (partícipe o asociado no gestor)
752 Ingresos por arrendamientos
753 Ingresos de propiedad industrial cedida en explotación
754 Ingresos por comisiones
755 Ingresos por servicios al personal
759 Ingresos por servicios diversos
76 INGRESOS FINANCIEROS
760 Ingresos de participaciones en instrumentos de patrimonio
7600 Ingresos de participaciones en instrumentos de patrimonio, empresas del grupo
7601 Ingresos de participaciones en instrumentos de patrimonio, empresas asociadas
7602 Ingresos de participaciones en instrumentos de patrimonio, otras partes vinculadas
7603 Ingresos de participaciones en instrumentos de patrimonio, otras empresas
761 Ingresos de valores representativos de deuda
7610 Ingresos de valores representativos de deuda, empresas del grupo
7611 Ingresos de valores representativos de deuda, empresas asociadas
7612 Ingresos de valores representativos de deuda, otras partes vinculadas
7613 Ingresos de valores representativos de deuda, otras empresas
762 Ingresos de créditos
7620 Ingresos de créditos a largo plazo
7621 Ingresos de créditos a corto plazo
763 Beneficios por valoración de instrumentos financieros por su valor razonable
766 Beneficios en participaciones y valores representativos de deuda
768 Diferencias positivas de cambio
769 Otros ingresos financieros
77 BENEFICIOS PROCEDENTES DE ACTIVOS NO CORRIENTES E INGRESOS EXCEPCIONALES
770 Beneficios procedentes del inmovilizado intangible
771 Beneficios procedentes del inmovilizado material
772 Beneficios procedentes de las inversiones inmobiliarias
773 Beneficios procedentes de participaciones a largo plazo en partes vinculadas
7733 Beneficios procedentes de participaciones a largo plazo, empresas del grupo
7734 Beneficios procedentes de participaciones a largo plazo, empresas asociadas
7735 Beneficios procedentes de participaciones a largo plazo, otras partes vinculadas
775 Beneficios por operaciones con obligaciones propias
778 Ingresos excepcionales
79 EXCESOS Y APLICACIONES DE PROVISIONES Y DE PÉRDIDAS POR DETERIORO
790 Reversión del deterioro del inmovilizado intangible
791 Reversión del deterioro del inmovilizado material
792 Reversión del deterioro de las inversiones inmobiliarias
793 Reversión del deterioro de existencias
7930 Reversión del deterioro de productos terminados y en curso de fabricación
7931 Reversión del deterioro de mercaderías
7932 Reversión del deterioro de materias primas
7933 Reversión del deterioro de otros aprovisionamientos
794 Reversión del deterioro de créditos por operaciones comerciales
795 Exceso de provisiones
7951 Exceso de provisión para impuestos
7952 Exceso de provisión para otras responsabilidades
7954 Exceso de provisión por operaciones comerciales
7955 Exceso de provisión para actuaciones medioambientales
796 Reversión del deterioro de participaciones y valores representativos de deuda a largo plazo
797 Reversión del deterioro de créditos a largo plazo
798 Reversión del deterioro de participaciones y valores representativos de deuda a corto plazo
799 Reversión del deterioro de créditos a corto plazo
"""

# The sub-accounts of eight digits the program's defaults post to: the new
# company's VAT types (472/477, their surcharges), accounting groups
# (700, 600, 602, 325), withholding types (4730, 4751), cash-desk payment
# methods (5720), the cash-basis VAT accounts (47201, 47701), the sales
# posting's prompt-payment, financing and outlay accounts (6653, 769,
# 438), and a cash, a bank, a bank-charge and a general customer, supplier
# and creditor account for the entry models.
SUBACCOUNTS = """
32500001 Materiales diversos
40000000 Proveedores varios
41000000 Acreedores varios
43000000 Clientes varios
43800001 Suplidos de clientes
47200001 Hacienda Pública, IVA soportado
47200002 Hacienda Pública, recargo de equivalencia soportado
47201001 Hacienda Pública, IVA soportado pendiente de pago (criterio de caja)
47300002 Hacienda Pública, retenciones soportadas
47510001 Hacienda Pública, acreedora por retenciones del trabajo
47510002 Hacienda Pública, acreedora por retenciones de profesionales
47700001 Hacienda Pública, IVA repercutido
47700002 Hacienda Pública, recargo de equivalencia repercutido
47701001 Hacienda Pública, IVA repercutido pendiente de cobro (criterio de caja)
57000001 Caja, euros
57200001 Bancos c/c, euros
57201001 Cobros con tarjeta de crédito
57201003 Cheques pendientes de ingresar
60000001 Compras de mercaderías
60200001 Compras de otros aprovisionamientos
62600001 Servicios bancarios y similares
66530001 Descuentos por pronto pago concedidos
70000001 Ventas de mercaderías
76900001 Otros ingresos financieros
"""


def chart():
    accounts = {}
    for line in CHART.strip().splitlines():
        code, title = line.split(" ", 1)
        assert code.isdigit() and 1 <= len(code) <= 4 and code not in accounts, code
        # The chart's titles hold 100 characters: the two official titles
        # that are longer say "consid." for "consideradas como".
        assert len(title) <= 100, code
        accounts[code] = title
    for code in accounts:
        assert len(code) == 1 or code[:-1] in accounts, "sin cuenta superior: " + code
    for line in SUBACCOUNTS.strip().splitlines():
        code, title = line.split(" ", 1)
        assert len(code) == 8 and code.isdigit() and code[:3] in accounts, code
        # The account of four digits above: the official one, or one titled
        # as its account of three digits.
        accounts.setdefault(code[:4], accounts[code[:3]])
        accounts[code] = title
    return sorted(accounts.items())


# ---------------------------------------------------------------- entry models
# Codigo, Descripcion, Grupo, Comentario; then the lines: Linea, Descripcion,
# Cuenta, Signo (1 Debe, 2 Haber), Importe, LibroFras (1 recibida, 2 emitida),
# TipoIVA (1 general emitida, 2 general recibida), Condicion (1 si importe <> 0),
# Cartera (1 pagos, 2 cobros).
MODELS = [
    ("1", "Venta con IVA", "Ventas", "Factura emitida: cliente, IVA repercutido y ventas", [
        ("10000", "Cliente", "430", "1", "FraTotal", "2", "1", "0", "2"),
        ("20000", "IVA repercutido", "47700001", "2", "FraTotalCuotas", "0", "0", "1", "0"),
        ("30000", "Ventas", "70000001", "2", "AstCuadre", "0", "0", "0", "0"),
    ]),
    ("2", "Compra con IVA", "Compras", "Factura recibida: proveedor, IVA soportado y compras", [
        ("10000", "Proveedor", "400", "2", "FraTotal", "1", "2", "0", "1"),
        ("20000", "IVA soportado", "47200001", "1", "FraTotalCuotas", "0", "0", "1", "0"),
        ("30000", "Compras", "60000001", "1", "AstCuadre", "0", "0", "0", "0"),
    ]),
    ("3", "Cobro de cliente", "Tesorería", "Cobro de efectos de un cliente por banco", [
        ("10000", "Cliente", "430", "2", "", "0", "0", "0", "2"),
        ("20000", "Banco", "57200001", "1", "AstCuadre", "0", "0", "0", "0"),
    ]),
    ("4", "Pago a proveedor", "Tesorería", "Pago de efectos a un proveedor por banco", [
        ("10000", "Proveedor", "400", "1", "", "0", "0", "0", "1"),
        ("20000", "Banco", "57200001", "2", "AstCuadre", "0", "0", "0", "0"),
    ]),
    ("5", "Gastos bancarios", "Tesorería", "Comisiones y gastos cargados por el banco", [
        ("10000", "Servicios bancarios", "62600001", "1", "", "0", "0", "0", "0"),
        ("20000", "Banco", "57200001", "2", "AstCuadre", "0", "0", "0", "0"),
    ]),
]

MODEL_VARIABLES = {"astdebe", "asthaber", "astdiferencia", "astcuadre", "ctadebe", "ctahaber", "ctasaldo",
                   "fratotal", "fratotalbases", "fratotalcuotas", "fraretencion", "frasuplidos",
                   "frafinanciacion", "frappago", "fratotalcartera", "fraotrosimpuestos"}


def check_model_formula(formula):
    for name in re.findall(r"[A-Za-z][A-Za-z0-9_]*", formula):
        assert name.lower() in MODEL_VARIABLES | {"round", "trunc", "abs"}, formula


# ---------------------------------------------------------------- reports
def neg(*accounts):
    """Minus the balances: equity, liabilities and income."""
    return "".join("-" + a for a in accounts)


def pos(*accounts):
    return "+".join(accounts)


# The abbreviated balance sheet: assets on the left, equity and liabilities
# on the right. The lines of sections and of an item's parts carry the
# restart of a total no line reads (@TI2, @TD2), so that only the items are
# added to the grand total 1.
BALANCE = ("PYMES-BAL", "Balance abreviado PYMES", [
    # (left text, style, left formula, right text, right formula)
    ("ACTIVO", 2, "@TI1", "PATRIMONIO NETO Y PASIVO", "@TD1"),
    ("A) ACTIVO NO CORRIENTE", 2, "@TI2+" + pos("20", "21", "22", "23", "24", "25", "26", "28", "29", "474"),
     "A) PATRIMONIO NETO", "@TD2" + neg("10", "11", "12", "13", "557", "6", "7")),
    ("I. Inmovilizado intangible", 0, pos("20", "280", "290"),
     "A-1) Fondos propios", "@TD2" + neg("10", "11", "12", "557", "6", "7")),
    ("II. Inmovilizado material", 0, pos("21", "281", "291", "23"),
     "I. Capital", neg("100", "101", "102", "1030", "1040")),
    ("III. Inversiones inmobiliarias", 0, pos("22", "282", "292"),
     "II. Prima de emisión", neg("110")),
    ("IV. Inversiones en empresas del grupo y asociadas a largo plazo", 0,
     pos("2403", "2404", "2413", "2414", "2423", "2424", "2493", "2494", "2933", "2934", "2943", "2944", "2953", "2954"),
     "III. Reservas", neg("112", "113", "114", "119")),
    ("V. Inversiones financieras a largo plazo", 0,
     pos("2405", "2415", "2425", "2495", "25", "26", "2935", "2945", "2955", "297", "298"),
     "IV. (Acciones y participaciones en patrimonio propias)", neg("108", "109")),
    ("VI. Activos por impuesto diferido", 0, pos("474"),
     "V. Resultados de ejercicios anteriores", neg("120", "121")),
    ("", 0, "", "VI. Otras aportaciones de socios", neg("118")),
    ("B) ACTIVO CORRIENTE", 2, "@TI2+" + pos("3", "407", "43", "44", "460", "470", "471", "472", "490", "493", "544",
                                               "5580", "53", "54", "(+551)", "(+5523)", "(+5524)", "(+5525)", "5590",
                                               "565", "566", "59", "480", "567", "57"),
     "VII. Resultado del ejercicio", neg("129", "6", "7")),
    ("I. Existencias", 0, pos("3", "407"),
     "VIII. (Dividendo a cuenta)", neg("557")),
    ("II. Deudores comerciales y otras cuentas a cobrar", 0,
     pos("43", "44", "460", "470", "471", "472", "490", "493", "544", "5580"),
     "A-2) Subvenciones, donaciones y legados recibidos", neg("13")),
    ("1. Clientes por ventas y prestaciones de servicios", 0, "@TI2+" + pos("43", "490", "493"),
     "B) PASIVO NO CORRIENTE", "@TD2" + neg("14", "15", "16", "17", "18", "479")),
    ("2. Accionistas (socios) por desembolsos exigidos", 0, "@TI2+" + pos("5580"),
     "I. Provisiones a largo plazo", neg("14")),
    ("3. Otros deudores", 0, "@TI2+" + pos("44", "460", "470", "471", "472", "544"),
     "II. Deudas a largo plazo", neg("1605", "1615", "1625", "1635", "15", "17", "18")),
    ("III. Inversiones en empresas del grupo y asociadas a corto plazo", 0,
     pos("5303", "5304", "5313", "5314", "5323", "5324", "5333", "5334", "5343", "5344", "5353", "5354",
         "5393", "5394", "(+5523)", "(+5524)", "5933", "5934", "5943", "5944", "5953", "5954"),
     "1. Deudas con entidades de crédito", "@TD2" + neg("1605", "170")),
    ("IV. Inversiones financieras a corto plazo", 0,
     pos("5305", "5315", "5325", "5335", "5345", "5355", "5395", "54", "(+551)", "(+5525)", "5590", "565", "566",
         "5935", "5945", "5955", "597", "598"),
     "2. Acreedores por arrendamiento financiero", "@TD2" + neg("1625", "174")),
    ("V. Periodificaciones a corto plazo", 0, pos("480", "567"),
     "3. Otras deudas a largo plazo", "@TD2" + neg("1615", "1635", "15", "171", "172", "173", "175", "176", "177", "179", "18")),
    ("VI. Efectivo y otros activos líquidos equivalentes", 0, pos("57"),
     "III. Deudas con empresas del grupo y asociadas a largo plazo", neg("1603", "1604", "1613", "1614", "1623", "1624",
                                                                        "1633", "1634")),
    ("", 0, "", "IV. Pasivos por impuesto diferido", neg("479")),
    ("", 0, "", "C) PASIVO CORRIENTE", "@TD2" + neg("499", "529", "50", "51", "52", "(-551)", "(-5523)", "(-5524)",
                                                    "(-5525)", "555", "556", "5595", "560", "561", "569", "40", "41",
                                                    "438", "465", "466", "475", "476", "477", "485", "568")),
    ("", 0, "", "I. Provisiones a corto plazo", neg("499", "529")),
    ("", 0, "", "II. Deudas a corto plazo", neg("5105", "520", "527", "5125", "524", "500", "505", "506", "509",
                                                "5115", "5135", "5145", "521", "522", "523", "525", "526", "528",
                                                "(-551)", "(-5525)", "555", "5565", "5566", "5595", "560", "561", "569")),
    ("", 0, "", "III. Deudas con empresas del grupo y asociadas a corto plazo",
     neg("5103", "5104", "5113", "5114", "5123", "5124", "5133", "5134", "5143", "5144", "(-5523)", "(-5524)",
         "5563", "5564")),
    ("", 0, "", "IV. Acreedores comerciales y otras cuentas a pagar", neg("40", "41", "438", "465", "466", "475",
                                                                          "476", "477")),
    ("", 0, "", "1. Proveedores", "@TD2" + neg("400", "401", "403", "404", "405", "406")),
    ("", 0, "", "2. Otros acreedores", "@TD2" + neg("41", "438", "465", "466", "475", "476", "477")),
    ("", 0, "", "V. Periodificaciones a corto plazo", neg("485", "568")),
    ("TOTAL ACTIVO (A + B)", 2, "TI1", "TOTAL PATRIMONIO NETO Y PASIVO (A + B + C)", "TD1"),
])

# The profit and loss account: one column (left). Total 1 adds the
# operating lines and is read by A), total 2 the financial lines, read by
# B); total 3 adds every line and gives the year's result.
PYG = ("PYMES-PYG", "Cuenta de pérdidas y ganancias PYMES", [
    ("CUENTA DE PÉRDIDAS Y GANANCIAS", 2, "@TI1+@TI3", "", ""),
    ("1. Importe neto de la cifra de negocios", 0, neg("700", "701", "702", "703", "704", "705", "706", "708", "709"), "", ""),
    ("2. Variación de existencias de productos terminados y en curso de fabricación", 0, neg("6930", "71", "7930"), "", ""),
    ("3. Trabajos realizados por la empresa para su activo", 0, neg("73"), "", ""),
    ("4. Aprovisionamientos", 0, neg("600", "601", "602", "606", "607", "608", "609", "61", "6931", "6932", "6933",
                                      "7931", "7932", "7933"), "", ""),
    ("5. Otros ingresos de explotación", 0, neg("740", "747", "75"), "", ""),
    ("6. Gastos de personal", 0, neg("64"), "", ""),
    ("7. Otros gastos de explotación", 0, neg("62", "631", "634", "636", "639", "65", "694", "695", "794", "7954"), "", ""),
    ("8. Amortización del inmovilizado", 0, neg("68"), "", ""),
    ("9. Imputación de subvenciones de inmovilizado no financiero y otras", 0, neg("746"), "", ""),
    ("10. Excesos de provisiones", 0, neg("7951", "7952", "7955"), "", ""),
    ("11. Deterioro y resultado por enajenaciones del inmovilizado", 0,
     neg("670", "671", "672", "690", "691", "692", "770", "771", "772", "790", "791", "792"), "", ""),
    ("12. Otros resultados", 0, neg("678", "778"), "", ""),
    ("A) RESULTADO DE EXPLOTACIÓN (1 a 12)", 2, "TI1+@TI2", "", ""),
    ("13. Ingresos financieros", 0, neg("760", "761", "762", "769"), "", ""),
    ("14. Gastos financieros", 0, neg("660", "661", "662", "664", "665", "669"), "", ""),
    ("15. Variación de valor razonable en instrumentos financieros", 0, neg("663", "763"), "", ""),
    ("16. Diferencias de cambio", 0, neg("668", "768"), "", ""),
    ("17. Deterioro y resultado por enajenaciones de instrumentos financieros", 0,
     neg("666", "667", "673", "675", "696", "697", "698", "699", "766", "773", "775", "796", "797", "798", "799"), "", ""),
    ("B) RESULTADO FINANCIERO (13 a 17)", 2, "TI2", "", ""),
    ("C) RESULTADO ANTES DE IMPUESTOS (A + B)", 2, "TI1+TI2", "", ""),
    ("18. Impuestos sobre beneficios", 0, neg("6300", "6301", "633", "638"), "", ""),
    ("D) RESULTADO DEL EJERCICIO (C + 18)", 2, "TI3", "", ""),
])


def check_report_formula(formula):
    """The report generator's formula language: references (S, D, H, I and
    signed ones in parentheses), constants (#n), totals (TD/TI n, restarts
    @TD/@TI n) joined by + - * /; no grouping parentheses."""
    f = formula.strip()
    if f.startswith("+"):
        f = f[1:]
    if not f:
        return
    token = r"(?:[SDHI]?\d+|\([+-][SDHI]?\d+ *\)|#[\d.,]+|@?T[DI](?:0*(?:[1-9]|1\d|2[0-4])))"
    assert re.fullmatch(r"-?" + token + r"(?:[-+*/]" + token + r")*", f, re.IGNORECASE), formula
    assert len(formula) <= 255, formula


def report_rows(report):
    code, name, lines = report
    rows = [("CA", code, name)]
    for i, (left, style, fleft, right, fright) in enumerate(lines, 1):
        check_report_formula(fleft)
        check_report_formula(fright)
        number = str(i * 10)
        # The first line's texts are the columns' titles; an empty side is
        # not printed.
        def show(text):
            return "1" if i == 1 or not text else "0"
        rows.append(("LI", number, "1", left, str(style), show(left), fleft, ""))
        rows.append(("LI", number, "2", right, str(style), show(right), fright, ""))
    return rows


def write(path, rows):
    text = "".join("\t".join(r) + "\r\n" for r in rows)
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_bytes(text.encode("cp1252"))


def main():
    write(OUT / "ZEVPlanContable.txt",
          [("[ZEV CUENTAS]", "1.0")] + [("[CTA]", code, title) + ("",) * 26 for code, title in chart()])
    rows = [("[ZEV ASIENTOS MODELO]", "1.0")]
    for code, description, group, comment, lines in MODELS:
        rows.append(("[CAB]", code, description, group, comment))
        for line in lines:
            check_model_formula(line[4])
            rows.append(("[LIN]",) + line)
    write(OUT / "ZEVModelosAsiento.txt", rows)
    write(OUT / "Informes" / "NURINF01.TXT", report_rows(BALANCE))
    write(OUT / "Informes" / "NURINF02.TXT", report_rows(PYG))


if __name__ == "__main__":
    main()
