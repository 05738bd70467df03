// A process that calls the library as the program does, for the tests of
// several processes at once and of a process killed in mid-call:
// veltrix_worker LIBRARY FILE CERTIFICATE PASSWORD NIF. Prints the result
// and the error text.
#include <QCoreApplication>
#include <QLibrary>
#include <cstdint>
#include <cstdio>

using SubmissionFn = int32_t (*)(uint8_t, const char*, const char*, const char*, const char*, const char*, uint8_t, char*,
                                 int32_t, char*, int32_t);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 6) return 2;
    QLibrary library(QString::fromLocal8Bit(argv[1]));
    const auto fn = reinterpret_cast<SubmissionFn>(library.resolve("LRFacturasEmitidas"));
    if (!fn) {
        std::printf("no export: %s\n", library.errorString().toLocal8Bit().constData());
        return 2;
    }
    char error[4096];
    char aviso[512];
    const int32_t r = fn(0, argv[5], "EMPRESA DE PRUEBA SL", argv[3], argv[4], argv[2], 1, error, sizeof error, aviso, sizeof aviso);
    std::printf("%d %s\n", r, error);
    return 0;
}
