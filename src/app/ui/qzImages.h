// The form of the program's shared pictures: never shown, created once by
// the main window when it loads its settings and owned by it. Its IcoDash
// is the icon of every module window; other windows draw check boxes with
// imgCheckOn, imgCheckOff and ImgChek.
#pragma once

#include <QIcon>
#include <QPixmap>
#include <QWidget>

namespace app {

class TFrmEVavazImagenes : public QWidget {
    Q_OBJECT
public:
    explicit TFrmEVavazImagenes(QWidget* owner = nullptr);
    ~TFrmEVavazImagenes() override;

    // The program's mark.
    const QPixmap& Image1() const { return m_image1; }
    // A check box ticked and empty, and the tick alone.
    const QPixmap& imgCheckOn() const { return m_checkOn; }
    const QPixmap& imgCheckOff() const { return m_checkOff; }
    const QPixmap& ImgChek() const { return m_chek; }
    // The icon of the module windows.
    const QIcon& IcoDash() const { return m_icoDash; }

private:
    QPixmap m_image1, m_checkOn, m_checkOff, m_chek;
    QIcon m_icoDash;
};

// The pictures form while it exists (the main window's), else nullptr.
TFrmEVavazImagenes* FrmEVavazImagenes();

} // namespace app
