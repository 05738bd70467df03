// Client libraries that only some of the program's work needs are loaded on
// their first use, not when the program starts: the PostgreSQL client (a
// SQLite profile never needs it), e-mail by SMTP, the signing of documents,
// the desktop keyring, spreadsheets and barcodes. Together with what they
// bring in (Kerberos, LDAP, TLS, GLib's I/O, XML) they were about forty of
// the shared objects a start mapped and relocated before the login window
// showed.
//
// A unit that uses such a library does not link it: it lists the functions
// it calls in one table, typed from the library's own header, and calls
// them through it:
//
//   #define KX_CURL_FUNCTIONS(X) X(curl_easy_init) X(curl_easy_perform) ...
//   KX_LAZY_API(TCurlApi, Curl, KX_CURL_FUNCTIONS, KX_SONAME_CURL, "enviar correo")
//   ... Curl().curl_easy_init() ...
//
// The library's file name (its soname, KX_SONAME_<NAME>) comes from the
// build (cmake/KxModule.cmake, kx_lazy_library). A library or function that
// is missing raises EkxException naming the library and what needed it,
// when that work is asked for, not at start.
#pragma once

#include <utility>

class TkxLazyLibrary {
public:
    // `soname`: the library's file name as the loader knows it
    // ("libcurl.so.4"); `purpose`: what needs it, for messages ("el correo").
    TkxLazyLibrary(const char* soname, const char* purpose);
    TkxLazyLibrary(const TkxLazyLibrary&) = delete;
    TkxLazyLibrary& operator=(const TkxLazyLibrary&) = delete;
    // The library stays loaded for the rest of the program.
    ~TkxLazyLibrary() = default;

    // The address of a function or variable of the library.
    void* Symbol(const char* name) const;
    template <class T>
    T Function(const char* name) const
    {
        return reinterpret_cast<T>(Symbol(name));
    }

private:
    void* m_handle = nullptr;
    const char* m_soname;
    const char* m_purpose;
};

// One member of a table of functions, typed from the library's header.
#define KX_LAZY_FUNCTION(name) decltype(&::name) name = nullptr;
// Inside LoadLazyApi's callback (parameters `api` and `lib`): resolves one.
#define KX_LAZY_RESOLVE(name) api.name = lib.template Function<decltype(&::name)>(#name);

// Loads the library and fills a table of its functions through `resolve`.
template <class Api, class Resolve>
Api LoadLazyApi(const char* soname, const char* purpose, Resolve&& resolve)
{
    const TkxLazyLibrary lib(soname, purpose);
    Api api;
    std::forward<Resolve>(resolve)(api, lib);
    return api;
}

// Declares the table `Api` of the functions FUNCTIONS lists and `Accessor()`,
// which loads the library on its first call and gives the table.
#define KX_LAZY_API(Api, Accessor, FUNCTIONS, soname, purpose)                                                           \
    struct Api {                                                                                                         \
        FUNCTIONS(KX_LAZY_FUNCTION)                                                                                      \
    };                                                                                                                   \
    inline const Api& Accessor()                                                                                         \
    {                                                                                                                    \
        static const Api api = LoadLazyApi<Api>(soname, purpose, [](auto& api, auto& lib) { FUNCTIONS(KX_LAZY_RESOLVE) }); \
        return api;                                                                                                      \
    }
