// Stand-ins of libveltrix.so for the binding's tests, built three ways:
// VELTRIX_FAKE_REFUSE makes Init refuse every version, VELTRIX_FAKE_WITHOUT
// leaves out the export LRCobrosMetalico. Every entry point appends a line
// to the file named by VELTRIX_FAKE_LOG: its name and the texts it got, each
// as its length in characters of UTF-8 and the text. What a call answers
// comes from VELTRIX_FAKE_RESULT (the number returned) and
// VELTRIX_FAKE_ERROR (the error text written, UTF-8).
#include "taxlib/veltrix/veltrix.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace {

// Plain C calls only: nothing of the C++ library's that would keep the
// object loaded after dlclose.
void Log(const char* name, const char* head, std::initializer_list<const char*> texts)
{
    // The variable is read again on each call, so a test can redirect or stop the log between two
    // calls. With it unset nothing is written, and the entry point still gives its answer.
    const char* path = std::getenv("VELTRIX_FAKE_LOG");
    if (!path) return;
    // Append mode, with a close at the end of the call, makes successive calls add up in one file
    // and leaves each line on disk before the call returns to the test. A file that cannot be
    // opened drops the line silently.
    FILE* f = std::fopen(path, "a");
    if (!f) return;
    std::fputs(name, f);
    // No separator is written between name and head: a caller that has numbers to log puts its own
    // colon in front, and the others pass an empty head.
    std::fputs(head, f);
    for (const char* t : texts) {
        std::fputc('|', f);
        // A null pointer is logged as "(null)", which keeps it apart from an empty text, where
        // nothing follows the bar.
        std::fputs(t ? t : "(null)", f);
    }
    std::fputc('\n', f);
    std::fclose(f);
}

// Common ending of the entry points: writes the error text into the caller's buffer and returns
// the number, both taken from the environment at the time of the call.
int32_t Answer(char* error, int32_t size)
{
    const char* text = std::getenv("VELTRIX_FAKE_ERROR");
    // With a size of 0 or less the buffer is not touched at all. Otherwise it is emptied first, so
    // an unset variable leaves an empty text and not what the buffer held before.
    if (size > 0) {
        error[0] = '\0';
        if (text) {
            // strncpy leaves no terminator when the text fills the space it is given, hence the
            // zero written by hand after it. A size of 4 and the text "abcdef" give "abc".
            std::strncpy(error, text, static_cast<size_t>(size) - 1);
            error[size - 1] = '\0';
        }
    }
    const char* result = std::getenv("VELTRIX_FAKE_RESULT");
    // An unset variable returns 0, and so does a text that atoi cannot read as a number.
    return result ? std::atoi(result) : 0;
}

// Shared body of the exports that take an operation and a test flag. It logs before it answers, so
// the line exists whatever number the test has asked for.
int32_t Submission(const char* name, uint8_t operacion, const char* nif, const char* nombre, const char* cert,
                   const char* pass, const char* file, uint8_t pruebas, char* error, int32_t errorSize, char* aviso,
                   int32_t avisoSize)
{
    char head[32];
    // Both bytes are promoted to int, as %d needs, and print as numbers. The longest head is
    // ":255:255", well inside the 32 characters.
    std::snprintf(head, sizeof head, ":%d:%d", operacion, pruebas);
    Log(name, head, {nif, nombre, cert, pass, file});
    // The notice always comes back empty, as no variable supplies a text for it; a size of 0
    // leaves its buffer alone.
    if (avisoSize > 0) aviso[0] = '\0';
    return Answer(error, errorSize);
}

// Same path as Submission, except that the head carries year and period: 2019 and 3 are logged as
// ":2019:3". The two 32-bit numbers need at most 24 characters, hence the larger head.
int32_t Query(const char* name, const char* nif, const char* nombre, const char* cert, const char* pass,
              const char* file, int32_t ejercicio, int32_t periodo, char* error, int32_t errorSize, char* aviso,
              int32_t avisoSize)
{
    char head[48];
    std::snprintf(head, sizeof head, ":%d:%d", ejercicio, periodo);
    Log(name, head, {nif, nombre, cert, pass, file});
    if (avisoSize > 0) aviso[0] = '\0';
    return Answer(error, errorSize);
}

// Shared body of the two NIF checks. There are no numbers to log, so the texts follow the name
// directly.
uint8_t Check(const char* name, const char* nif, const char* nombre, const char* titular, const char* cert,
              const char* pass, char* out, int32_t outSize, char* error, int32_t errorSize)
{
    Log(name, "", {nif, nombre, titular, cert, pass});
    // The name is made up from the NIF, so a test can tell which call it came from: "B1" gives
    // "NOMBRE DE B1". It is written whatever the result is, and cut to the buffer with its
    // terminator.
    std::snprintf(out, static_cast<size_t>(outSize), "NOMBRE DE %s", nif);
    // The number is narrowed to one byte, so a result meant for these checks has to lie between 0
    // and 255; 256 would arrive as 0.
    return static_cast<uint8_t>(Answer(error, errorSize));
}

} // namespace

extern "C" {

VELTRIX_API uint8_t Init(const char* Version)
{
    // Logged before the version is judged, so a refused start leaves its line too.
    Log("Init", "", {Version});
#ifdef VELTRIX_FAKE_REFUSE
    return 0;
#else
    // The comparison is of the whole text: "1.5" is accepted, while "1.50" is refused.
    return std::strcmp(Version, "1.5") == 0 ? 1 : 0;
#endif
}

// C linkage keeps the exported names unmangled, so they can be looked up by their plain text. The
// name passed on is what appears in the log and has to match the export.
VELTRIX_API int32_t LRFacturasEmitidas(uint8_t o, const char* a, const char* b, const char* c, const char* d,
                                       const char* f, uint8_t p, char* e, int32_t es, char* v, int32_t vs)
{
    return Submission("LRFacturasEmitidas", o, a, b, c, d, f, p, e, es, v, vs);
}
VELTRIX_API int32_t LRFacturasRecibidas(uint8_t o, const char* a, const char* b, const char* c, const char* d,
                                        const char* f, uint8_t p, char* e, int32_t es, char* v, int32_t vs)
{
    return Submission("LRFacturasRecibidas", o, a, b, c, d, f, p, e, es, v, vs);
}
#ifndef VELTRIX_FAKE_WITHOUT
// Left out of one build to give a library that lacks a single export; the matching query,
// LRCobrosMetalicoConsulta, stays in.
VELTRIX_API int32_t LRCobrosMetalico(uint8_t o, const char* a, const char* b, const char* c, const char* d,
                                     const char* f, uint8_t p, char* e, int32_t es, char* v, int32_t vs)
{
    return Submission("LRCobrosMetalico", o, a, b, c, d, f, p, e, es, v, vs);
}
#endif
VELTRIX_API int32_t LRCobrosEmitidas(uint8_t o, const char* a, const char* b, const char* c, const char* d,
                                     const char* f, uint8_t p, char* e, int32_t es, char* v, int32_t vs)
{
    return Submission("LRCobrosEmitidas", o, a, b, c, d, f, p, e, es, v, vs);
}
VELTRIX_API int32_t LRPagosRecibidas(uint8_t o, const char* a, const char* b, const char* c, const char* d,
                                     const char* f, uint8_t p, char* e, int32_t es, char* v, int32_t vs)
{
    return Submission("LRPagosRecibidas", o, a, b, c, d, f, p, e, es, v, vs);
}
VELTRIX_API int32_t LRFacturasEmitidasConsulta(const char* a, const char* b, const char* c, const char* d,
                                               const char* f, int32_t y, int32_t m, uint8_t, char* e, int32_t es,
                                               char* v, int32_t vs)
{
    return Query("LRFacturasEmitidasConsulta", a, b, c, d, f, y, m, e, es, v, vs);
}
VELTRIX_API int32_t LRFacturasRecibidasConsulta(const char* a, const char* b, const char* c, const char* d,
                                                const char* f, int32_t y, int32_t m, uint8_t, char* e, int32_t es,
                                                char* v, int32_t vs)
{
    return Query("LRFacturasRecibidasConsulta", a, b, c, d, f, y, m, e, es, v, vs);
}
// This query takes no month, so 0 stands in its place and the head reads, for example, ":2019:0".
VELTRIX_API int32_t LRCobrosMetalicoConsulta(const char* a, const char* b, const char* c, const char* d,
                                             const char* f, int32_t y, uint8_t, char* e, int32_t es, char* v,
                                             int32_t vs)
{
    return Query("LRCobrosMetalicoConsulta", a, b, c, d, f, y, 0, e, es, v, vs);
}
// Gives just the number and the error text. The other arguments are ignored, no line is logged and
// the last buffer stays as the caller left it.
VELTRIX_API int32_t LRCobrosEmitidasConsulta(const char*, const char*, const char*, const char*, const char*,
                                             const char*, double, uint8_t, char* e, int32_t es, char*, int32_t)
{
    return Answer(e, es);
}
VELTRIX_API int32_t LRPagosRecibidasConsulta(const char*, const char*, const char*, const char*, const char*,
                                             const char*, double, const char*, const char*, const char*,
                                             const char*, const char*, uint8_t, char* e, int32_t es, char*, int32_t)
{
    return Answer(e, es);
}
VELTRIX_API uint8_t ValidarNIF(const char* a, const char* b, const char* c, const char* d, const char* f, char* o,
                               int32_t os, char* e, int32_t es)
{
    return Check("ValidarNIF", a, b, c, d, f, o, os, e, es);
}
VELTRIX_API uint8_t ValidarNIF_IVA(const char* a, const char* b, const char* c, const char* d, const char* f,
                                   char* o, int32_t os, char* e, int32_t es)
{
    return Check("ValidarNIF_IVA", a, b, c, d, f, o, os, e, es);
}
}
