// Installed printers, raw print jobs and the cash drawer.
//
// A cash drawer hangs on a receipt printer and opens when the printer gets
// the drawer-kick command as a raw job. The printers are reached through a
// small printer layer (TkxPrinterSystem): the program's layer is the print
// queue of the system (CUPS: lpstat to list, lp -o raw to print, each run
// with an argument list); tests put their own in its place.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>

// The printers of the machine.
class TkxPrinterSystem {
public:
    virtual ~TkxPrinterSystem() = default;
    // Names of the installed printers, in the system's order.
    virtual QStringList PrinterNames() = 0;
    // The system's default printer; empty when there is none.
    virtual QString DefaultPrinter() = 0;
    // True while the printer is printing (it has a job in progress).
    virtual bool IsPrinting(const QString& printer) = 0;
    // Sends the bytes, unchanged, as one job of that name to the printer.
    // Failures raise EkxException.
    virtual void SendRaw(const QString& printer, const QByteArray& bytes, const QString& jobName) = 0;
};

// The system's print queue through the CUPS client programs. The program
// folder of lp and lpstat may be given (tests); empty: found on the path.
class TkxCupsPrinterSystem : public TkxPrinterSystem {
public:
    explicit TkxCupsPrinterSystem(QString programFolder = QString());
    QStringList PrinterNames() override;
    QString DefaultPrinter() override;
    bool IsPrinting(const QString& printer) override;
    void SendRaw(const QString& printer, const QByteArray& bytes, const QString& jobName) override;

private:
    QString Program(const QString& name) const;
    QByteArray RunLpstat(const QStringList& arguments, bool* ok = nullptr);
    QString m_folder;
};

// The printer layer in use (a TkxCupsPrinterSystem unless replaced).
TkxPrinterSystem& PrinterSystem();
// Replaces it (nullptr: back to the system's queue); returns the previous one.
std::unique_ptr<TkxPrinterSystem> SetPrinterSystem(std::unique_ptr<TkxPrinterSystem> system);

// The program's current printer: the one jobs go to. Empty: the system's
// default printer.
QString CurrentPrinterName();
void SetCurrentPrinterName(const QString& name);

// The drawer-kick command: ESC "p", pin 0, pulse on 100, pulse off 250.
QByteArray CashDrawerCommand();
// The most bytes one raw job carries.
constexpr int kMaxRawJobBytes = 256;

// Fills the list with the installed printers' names.
void GetPrinterNames(QStringList& list);
// Position of the printer in that list (letter case ignored); -1 when absent.
int PrinterIndexOf(const QString& name);
// Name at the position; empty when the index is outside the list.
QString PrinterNameAt(int index);

// Sends the bytes (at most kMaxRawJobBytes, else EkxException) as one raw
// job of that name to the current printer. Failures raise EkxException.
void PrintRaw(const QByteArray& bytes, const QString& jobName);

// Opens the cash drawer on the named printer (letter case ignored). A printer that is not
// installed is refused with a warning ("No se encuentra la impresora del
// cajón: " and the name) and nothing is sent; a printer that is printing
// gets nothing and nothing is shown; any other failure is swallowed. The
// current printer is the same afterwards as before. True when the command
// went to the printer.
bool OpenCashDrawer(const QString& printerName);
// The job name of the drawer command: the program's file and " - Abrir Cajón".
QString CashDrawerJobName();
