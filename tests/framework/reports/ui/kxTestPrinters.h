// The printers a test says are installed: while the object lives the
// program's printer layer lists these names (none: a machine without any
// printer), whatever the machine running the test has.
#pragma once

#include "framework/data/kxExceptions.h"
#include "framework/data/kxPrinters.h"

#include <memory>

class KxInstalledPrinters {
public:
    explicit KxInstalledPrinters(QStringList names = {})
    {
        m_previous = SetPrinterSystem(std::make_unique<TFake>(std::move(names)));
    }
    ~KxInstalledPrinters() { SetPrinterSystem(std::move(m_previous)); }
    KxInstalledPrinters(const KxInstalledPrinters&) = delete;
    KxInstalledPrinters& operator=(const KxInstalledPrinters&) = delete;

private:
    class TFake : public TkxPrinterSystem {
    public:
        explicit TFake(QStringList names) : m_names(std::move(names)) {}
        QStringList PrinterNames() override { return m_names; }
        QString DefaultPrinter() override { return m_names.value(0); }
        bool IsPrinting(const QString&) override { return false; }
        void SendRaw(const QString&, const QByteArray&, const QString&) override
        {
            throw EkxException(QStringLiteral("no raw jobs in this test"));
        }

    private:
        QStringList m_names;
    };
    std::unique_ptr<TkxPrinterSystem> m_previous;
};
