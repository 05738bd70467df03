/* The tax-agency library's entry points (libveltrix.so), bound by name.
 *
 * Texts in are NUL-terminated UTF-8. Texts out are written as UTF-8 into
 * the caller's buffer of the size given (always NUL-terminated; a message
 * that does not fit is shortened in its middle, so that its end, the
 * record's key " {Clave:...}", stays whole). Booleans are one byte, 0 false.
 * Dates are days since 30 December 1899, the fraction the time of day.
 * Every error is returned in Error; nothing is thrown across the boundary.
 * Aviso receives the expired-certificate warning, for the program to show.
 * The submissions return 0 "Correcto", 1 "ParcialmenteCorrecto", 2
 * "Incorrecto" (or failed); the queries the number of records written. */
#ifndef VELTRIX_H
#define VELTRIX_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Exports a function even when the library is built with hidden symbols; together with extern "C",
   which keeps the names unmangled, this is what binding by name depends on. */
#define VELTRIX_API __attribute__((visibility("default")))

/* Gives 1 for the version text "1.5" alone and 0 for any other or for null. It keeps no state, and
   the other functions do not check that it was called. */
VELTRIX_API uint8_t Init(const char* Version);

/* Operacion is 0 to register, 1 to modify and 2 to cancel; a higher code returns 2 with Error
   empty. The sizes are in bytes and include the closing NUL; a null buffer or a size of 0 gets no
   text. A null or empty FicheroCertificado sends the search to the certificate store, under
   TitularNIF. */
VELTRIX_API int32_t LRFacturasEmitidas(uint8_t Operacion, const char* TitularNIF, const char* TitularNombre,
                                       const char* FicheroCertificado, const char* ContrasenyaCertificado,
                                       const char* FicheroDataSet, uint8_t ModoPruebas, char* Error, int32_t ErrorSize,
                                       char* Aviso, int32_t AvisoSize);
/* A failed query returns 0, the same as one that writes no records, so test Error before trusting
   the count. */
VELTRIX_API int32_t LRFacturasEmitidasConsulta(const char* TitularNIF, const char* TitularNombre,
                                               const char* FicheroCertificado, const char* ContrasenyaCertificado,
                                               const char* FicheroDataSet, int32_t Ejercicio, int32_t Periodo,
                                               uint8_t ModoPruebas, char* Error, int32_t ErrorSize, char* Aviso,
                                               int32_t AvisoSize);
/* Takes the same codes as LRFacturasEmitidas. The calling thread waits here for the network, while
   its timers and other events may still run, so the program must be ready for its own code to run
   during the call. */
VELTRIX_API int32_t LRFacturasRecibidas(uint8_t Operacion, const char* TitularNIF, const char* TitularNombre,
                                        const char* FicheroCertificado, const char* ContrasenyaCertificado,
                                        const char* FicheroDataSet, uint8_t ModoPruebas, char* Error, int32_t ErrorSize,
                                        char* Aviso, int32_t AvisoSize);
VELTRIX_API int32_t LRFacturasRecibidasConsulta(const char* TitularNIF, const char* TitularNombre,
                                                const char* FicheroCertificado, const char* ContrasenyaCertificado,
                                                const char* FicheroDataSet, int32_t Ejercicio, int32_t Periodo,
                                                uint8_t ModoPruebas, char* Error, int32_t ErrorSize, char* Aviso,
                                                int32_t AvisoSize);
VELTRIX_API int32_t LRCobrosMetalico(uint8_t Operacion, const char* TitularNIF, const char* TitularNombre,
                                     const char* FicheroCertificado, const char* ContrasenyaCertificado,
                                     const char* FicheroDataSet, uint8_t ModoPruebas, char* Error, int32_t ErrorSize,
                                     char* Aviso, int32_t AvisoSize);
/* Asks by year only; unlike the invoice queries it has no Periodo. */
VELTRIX_API int32_t LRCobrosMetalicoConsulta(const char* TitularNIF, const char* TitularNombre,
                                             const char* FicheroCertificado, const char* ContrasenyaCertificado,
                                             const char* FicheroDataSet, int32_t Ejercicio, uint8_t ModoPruebas,
                                             char* Error, int32_t ErrorSize, char* Aviso, int32_t AvisoSize);
/* Only Operacion 0 is carried out. Code 1 or 2 sends nothing and returns 2 with Error and Aviso
   empty. */
VELTRIX_API int32_t LRCobrosEmitidas(uint8_t Operacion, const char* TitularNIF, const char* TitularNombre,
                                     const char* FicheroCertificado, const char* ContrasenyaCertificado,
                                     const char* FicheroDataSet, uint8_t ModoPruebas, char* Error, int32_t ErrorSize,
                                     char* Aviso, int32_t AvisoSize);
/* Asks by invoice number and issue date. Only the whole days of FechaEmision count, so 45292.0 and
   45292.75 ask for the same day. */
VELTRIX_API int32_t LRCobrosEmitidasConsulta(const char* TitularNIF, const char* TitularNombre,
                                             const char* FicheroCertificado, const char* ContrasenyaCertificado,
                                             const char* FicheroDataSet, const char* Numfactura, double FechaEmision,
                                             uint8_t ModoPruebas, char* Error, int32_t ErrorSize, char* Aviso,
                                             int32_t AvisoSize);
/* Same limit as LRCobrosEmitidas: with a code other than 0 nothing is sent. */
VELTRIX_API int32_t LRPagosRecibidas(uint8_t Operacion, const char* TitularNIF, const char* TitularNombre,
                                     const char* FicheroCertificado, const char* ContrasenyaCertificado,
                                     const char* FicheroDataSet, uint8_t ModoPruebas, char* Error, int32_t ErrorSize,
                                     char* Aviso, int32_t AvisoSize);
/* The texts from NIF to Id go on to the query beside the number and the date; a null one counts as
   empty. */
VELTRIX_API int32_t LRPagosRecibidasConsulta(const char* TitularNIF, const char* TitularNombre,
                                             const char* FicheroCertificado, const char* ContrasenyaCertificado,
                                             const char* FicheroDataSet, const char* Numfactura, double FechaEmision,
                                             const char* NIF, const char* NombreRazon, const char* Pais,
                                             const char* TipoID, const char* Id, uint8_t ModoPruebas, char* Error,
                                             int32_t ErrorSize, char* Aviso, int32_t AvisoSize);
/* Returns 1 for an identified pair and writes the name into NombreSII. A 0 with Error empty is a
   plain no; a 0 with text in Error means the check could not be completed. */
VELTRIX_API uint8_t ValidarNIF(const char* NIF, const char* Nombre, const char* TitularNIF,
                               const char* FicheroCertificado, const char* ContrasenyaCertificado, char* NombreSII,
                               int32_t NombreSIISize, char* Error, int32_t ErrorSize);
/* The 0 and Error are read as for ValidarNIF. NIF has to begin with its two-letter prefix, which
   is split off before the number is sent. */
VELTRIX_API uint8_t ValidarNIF_IVA(const char* NIF, const char* Nombre, const char* TitularNIF,
                                   const char* FicheroCertificado, const char* ContrasenyaCertificado,
                                   char* NombreOficial, int32_t NombreOficialSize, char* Error, int32_t ErrorSize);

#ifdef __cplusplus
}
#endif

#endif
