/*
 * Lists printers, sends short raw jobs and opens the cash drawer through one replaceable printer
 * layer kept for the whole program. Unless another is installed, that layer runs lpstat and lp as
 * child processes and waits for them, so these calls can block. PrintRaw takes its target from a
 * shared current name and falls back to the system default. OpenCashDrawer uses the same path: it
 * sets that name for one job and a guard restores it.
 */
#include "framework/data/kxPrinters.h"

#include "framework/data/kxExceptions.h"
#include "framework/data/kxMessages.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>

namespace {

QString& CurrentPrinter()
{
    static QString name;
    return name;
}

std::unique_ptr<TkxPrinterSystem>& InstalledPrinterSystem()
{
    static std::unique_ptr<TkxPrinterSystem> system;
    return system;
}

// The current printer is put back when the scope ends.
class TCurrentPrinterGuard {
public:
    TCurrentPrinterGuard() : m_saved(CurrentPrinterName()) {}
    // Runs during unwinding too, so a PrintRaw that throws still leaves the old name in place.
    ~TCurrentPrinterGuard() { SetCurrentPrinterName(m_saved); }

private:
    QString m_saved;
};

} // namespace

// ------------------------------------------------------------ the system's queue

TkxCupsPrinterSystem::TkxCupsPrinterSystem(QString programFolder) : m_folder(std::move(programFolder)) {}

QString TkxCupsPrinterSystem::Program(const QString& name) const
{
    if (!m_folder.isEmpty()) return QDir(m_folder).filePath(name);
    const QString found = QStandardPaths::findExecutable(name);
    return found.isEmpty() ? name : found;
}

// Returns whatever lpstat wrote even when ok is false; a program that did not start gives empty
// bytes.
QByteArray TkxCupsPrinterSystem::RunLpstat(const QStringList& arguments, bool* ok)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The C locale keeps lpstat's wording in English, which DefaultPrinter and IsPrinting search
    // for.
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C")); // the output is read
    process.setProcessEnvironment(env);
    process.start(Program(QStringLiteral("lpstat")), arguments);
    const bool done = process.waitForStarted(-1) && process.waitForFinished(30000);
    if (!done) process.kill();
    if (ok) *ok = done && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    return process.readAllStandardOutput();
}

QStringList TkxCupsPrinterSystem::PrinterNames()
{
    QStringList names;
    for (const QByteArray& line : RunLpstat({QStringLiteral("-e")}).split('\n')) {
        const QString name = QString::fromUtf8(line).trimmed();
        // The line break after the last name leaves an empty piece, so two names arrive as three
        // parts.
        if (!name.isEmpty()) names << name;
    }
    return names;
}

QString TkxCupsPrinterSystem::DefaultPrinter()
{
    // "system default destination: NAME" or "no system default destination".
    const QString text = QString::fromUtf8(RunLpstat({QStringLiteral("-d")})).trimmed();
    const QString marker = QStringLiteral("system default destination:");
    const qsizetype at = text.indexOf(marker);
    // With "system default destination: Caja" the marker is at 0 and its 27 characters are cut,
    // leaving "Caja"; the "no" wording lacks the colon and gives empty text.
    if (at < 0 || text.startsWith(QLatin1String("no "))) return QString();
    return text.mid(at + marker.size()).trimmed();
}

bool TkxCupsPrinterSystem::IsPrinting(const QString& printer)
{
    // "printer NAME now printing NAME-12.  enabled since ..." while printing.
    const QString text = QString::fromUtf8(RunLpstat({QStringLiteral("-p"), printer}));
    return text.contains(QLatin1String(" now printing "));
}

void TkxCupsPrinterSystem::SendRaw(const QString& printer, const QByteArray& bytes, const QString& jobName)
{
    QProcess process;
    // The raw option has CUPS pass the bytes on unfiltered, so control bytes reach the printer
    // intact; -s silences lp's own job message.
    QStringList arguments{QStringLiteral("-s"), QStringLiteral("-o"), QStringLiteral("raw"), QStringLiteral("-t"),
                          jobName};
    if (!printer.isEmpty()) arguments.prepend(QStringLiteral("-d") + printer);
    process.start(Program(QStringLiteral("lp")), arguments);
    if (!process.waitForStarted(-1))
        throw EkxException(QStringLiteral("No se puede ejecutar lp: ") + process.errorString());
    process.write(bytes);
    // lp reads its input to the end; without this close it would go on waiting until the 30
    // seconds ran out.
    process.closeWriteChannel();
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished(-1);
        throw EkxException(QStringLiteral("La impresora no responde: ") + printer);
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        const QString detail = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
        throw EkxException(QStringLiteral("Error al imprimir en ") + printer +
                           (detail.isEmpty() ? QString() : QStringLiteral(": ") + detail));
    }
}

// ------------------------------------------------------------ the layer in use

TkxPrinterSystem& PrinterSystem()
{
    auto& system = InstalledPrinterSystem();
    // The default layer is made on demand, at the first use or after a null one was set.
    if (!system) system = std::make_unique<TkxCupsPrinterSystem>();
    return *system;
}

std::unique_ptr<TkxPrinterSystem> SetPrinterSystem(std::unique_ptr<TkxPrinterSystem> system)
{
    std::unique_ptr<TkxPrinterSystem> previous = std::move(InstalledPrinterSystem());
    InstalledPrinterSystem() = std::move(system);
    // Null when no layer had been created yet; otherwise the caller now owns it and can install it
    // again later.
    return previous;
}

QString CurrentPrinterName()
{
    return CurrentPrinter();
}

void SetCurrentPrinterName(const QString& name)
{
    CurrentPrinter() = name;
}

// ------------------------------------------------------------ printers

QByteArray CashDrawerCommand()
{
    // The length is given because the third byte is zero: without it the array would end after two
    // bytes.
    return QByteArray("\x1b\x70\x00\x64\xfa", 5);
}

void GetPrinterNames(QStringList& list)
{
    list = PrinterSystem().PrinterNames();
}

namespace {

// Position of the name in the list, letter case ignored; -1 when absent.
int IndexOfName(const QStringList& names, const QString& name)
{
    for (qsizetype i = 0; i < names.size(); ++i)
        if (names.at(i).compare(name, Qt::CaseInsensitive) == 0) return static_cast<int>(i);
    return -1;
}

} // namespace

int PrinterIndexOf(const QString& name)
{
    return IndexOfName(PrinterSystem().PrinterNames(), name);
}

QString PrinterNameAt(int index)
{
    // The list is asked for again, so an index from an earlier call can name another printer once
    // printers are added or removed.
    const QStringList names = PrinterSystem().PrinterNames();
    return index >= 0 && index < names.size() ? names.at(index) : QString();
}

void PrintRaw(const QByteArray& bytes, const QString& jobName)
{
    // 256 bytes pass and 257 throw, before the printer layer is touched.
    if (bytes.size() > kMaxRawJobBytes)
        throw EkxException(QStringLiteral("Un trabajo directo a la impresora admite como máximo ") +
                           QString::number(kMaxRawJobBytes) + QStringLiteral(" bytes"));
    TkxPrinterSystem& system = PrinterSystem();
    QString printer = CurrentPrinterName();
    if (printer.isEmpty()) printer = system.DefaultPrinter();
    if (printer.isEmpty()) throw EkxException(QStringLiteral("No hay ninguna impresora predeterminada"));
    system.SendRaw(printer, bytes, jobName);
}

QString CashDrawerJobName()
{
    return QCoreApplication::applicationFilePath() + QStringLiteral(" - Abrir Cajón");
}

bool OpenCashDrawer(const QString& printerName)
{
    try {
        TkxPrinterSystem& system = PrinterSystem();
        const QStringList names = system.PrinterNames();
        // An empty name counts as not found here, whereas PrintRaw would turn to the default
        // printer.
        const int index = printerName.isEmpty() ? -1 : IndexOfName(names, printerName);
        if (index < 0) {
            ShowWarning(QStringLiteral("No se encuentra la impresora del cajón: ") + printerName);
            return false;
        }
        // Takes the installed spelling: "caja" given for an installed "Caja" goes on as "Caja".
        const QString printer = names.at(index);
        // "No puede estar imprimiendo mientras se abre el cajón": not shown.
        if (system.IsPrinting(printer)) return false;
        // Must come before the change below, since it saves the name it finds.
        const TCurrentPrinterGuard keep;
        SetCurrentPrinterName(printer);
        PrintRaw(CashDrawerCommand(), CashDrawerJobName());
        return true;
    } catch (...) {
        return false;
    }
}
