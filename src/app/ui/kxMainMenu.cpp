/*
 * Draws the program's main menu and turns a choice in it into a module to run. It works from one
 * flat catalogue whose entries carry a level: 0 for an area, 1 for a sub-area, 2 for a module,
 * each followed by what belongs to it. Choosing in the area row leads to OpenArea, which fills the
 * sub-area grid; activating a row there leads to OpenSubArea, which fills the module grid, and
 * activating one there ends in RunModule and the OnExecuteModule callback. m_shownSubArea ties
 * these steps together: it holds the row whose modules are on show, or -1. BuildAreas must have
 * run before OpenArea can show anything. The last place is read from the registry on creation and
 * written back by DoneModule.
 */
#include "app/ui/kxMainMenu.h"

#include "framework/data/kxClass.h"
#include "framework/data/kxRegist.h"
#include "framework/data/kxSession.h"
#include "framework/windows/kxMainFrm.h"
#include "framework/windows/kxModulsFactory.h"

#include <QCloseEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>
#include <QVBoxLayout>

namespace app {

namespace {

// The same colour is written as rgb(222,222,239) in the style sheet of makePanel; change both
// together, or the grid stands out from the border of its panel.
const QColor kInterior(222, 222, 239);
const QColor kBackground(233, 233, 243);
const QColor kSilver(192, 192, 192);
const QColor kSelectedTop(196, 196, 225);
const QColor kSelectedBottom(155, 155, 206);
constexpr int kRowHeight = 20;
constexpr int kSeparatorHeight = 10;
constexpr int kInteriorBorder = 6;
// Lower limit for the height when OpenArea has to grow the window and when RestoreHeight brings it
// back.
constexpr int kMinimumHeight = 470;

// Only a caption of exactly "-" counts. Separators stay in the lists next to real entries, so code
// that looks at access or availability has to leave them out first.
bool IsSeparator(const TkxModule* m)
{
    return m->Caption == QLatin1String("-");
}

// Takes out the first ampersand only: "&Uno" gives "Uno", while "A&&B" gives "A&B".
QString WithoutAmpersand(QString caption)
{
    const int at = caption.indexOf(u'&');
    if (at >= 0) caption.remove(at, 1);
    return caption;
}

} // namespace

QString ModuleNotAvailableText()
{
    return QStringLiteral("No disponible en esta versión");
}

// Decides from the code alone, not from the user's rights. An empty code is never available;
// otherwise the code is appended to "Tqz" and that class name must be registered, so "AB100" needs
// "TqzAB100".
bool IsModuleAvailable(const QString& code)
{
    if (code.isEmpty()) return false;
    // The main window runs these itself, without a window class.
    if (code.startsWith(QLatin1String("SI"), Qt::CaseInsensitive) || code.compare(QLatin1String("GN900"), Qt::CaseInsensitive) == 0)
        return true;
    return IsModuleClassRegistered(QStringLiteral("Tqz") + code);
}

// Paints begin to end in equal bands: direction 0 runs downwards, 1 upwards, 2 to the right, and
// other values to the left. The number of bands is cut to the pixels at hand, so 20 colours over a
// 20 px row give 20 bands of 1 px.
void GradientFillRect(QPainter& painter, const QRect& rect, const QColor& begin, int colours, int direction,
                      const QColor& end)
{
    if (rect.isEmpty()) return;
    if (colours < 2) {
        painter.fillRect(rect, begin);
        return;
    }
    const bool forward = direction == 0 || direction == 2;
    const bool vertical = direction == 0 || direction == 1;
    const QColor from = forward ? begin : end;
    const QColor to = forward ? end : begin;
    const int extent = vertical ? rect.height() : rect.width();
    // At least 2, since step divides by n - 1. With an extent of 1 px the band becomes 0, the loop
    // is skipped and the remainder below paints that pixel.
    const int n = std::max(2, std::min(colours, extent));
    const int band = extent / n;
    // Band 0 gets exactly a and band n - 1 exactly b. From 196 to 155 with n = 20, band 10 gets
    // 196 + 10 * -41 / 19 = 196 - 21 = 175.
    auto step = [&](int a, int b, int i) { return std::clamp(a + int(qint64(i) * (b - a) / (n - 1)), 0, 255); };
    if (band > 0)
        for (int i = 0; i < n; ++i) {
            const QColor c(step(from.red(), to.red(), i), step(from.green(), to.green(), i), step(from.blue(), to.blue(), i));
            const QRect r = vertical ? QRect(rect.left(), rect.top() + i * band, rect.width(), band)
                                     : QRect(rect.left() + i * band, rect.top(), band, rect.height());
            painter.fillRect(r, c);
        }
    // Pixels that the whole division leaves over at the bottom or right take the last band's
    // colour. 25 px in 20 colours give bands of 1 px and a rest of 5 px, which would otherwise
    // stay unpainted.
    const int rest = extent % n;
    if (rest > 0) {
        const QRect r = vertical ? QRect(rect.left(), rect.bottom() - rest + 1, rect.width(), rest)
                                 : QRect(rect.right() - rest + 1, rect.top(), rest, rect.height());
        painter.fillRect(r, forward ? end : begin);
    }
}

// ReadPlace, DoneModule and SaveUserSettings all go through this key; changing it loses the place
// and the window position that users have stored.
QString MainMenuRegistryKey()
{
    return QStringLiteral("\\Software\\VAVAZ\\ZIZIZUVI\\Modulos\\TMainMenuForm");
}

// ------------------------------------------------------------ grids

// A one-column list of rows drawn by the menu: 20 px rows, 10 px separators.
class TMenuGrid : public QWidget {
public:
    struct Row {
        QString Caption;
        bool Separator = false;
        // Changes the text colour only. The grid still selects and activates such a row, which is
        // why OpenSubArea tests access and availability again.
        bool Greyed = false;
        QString ToolTip; // shown when the mouse rests on the row
    };
    explicit TMenuGrid(QWidget* parent) : QWidget(parent)
    {
        setFocusPolicy(Qt::StrongFocus);
        setMouseTracking(true);
        setCursor(Qt::PointingHandCursor);
    }
    QList<Row> Rows;
    int Current = -1;
    // Last key seen, 0 until the first one. The form also writes it into the sub-area grid from
    // its own keyPressEvent, and the OnSelect handler of that grid reads it.
    int LastKey = 0;
    std::function<void(int)> OnSelect;
    std::function<void(int)> OnActivate;
    std::function<void()> OnMouseMove;

    // Two rows and one separator give 20 + 20 + 10 = 50 px. SetPanelHeight sizes the grid from
    // this, so it must add up the same heights as paintEvent.
    int ContentHeight() const
    {
        int h = 0;
        for (const Row& r : Rows) h += r.Separator ? kSeparatorHeight : kRowHeight;
        return h;
    }
    int TopOf(int row) const
    {
        int h = 0;
        for (int i = 0; i < row && i < Rows.size(); ++i) h += Rows[i].Separator ? kSeparatorHeight : kRowHeight;
        return h;
    }
    // Inverse of TopOf. With a row, a separator and a row, y = 25 falls in the separator (index 1)
    // and y = 30 in index 2; a y below the last row gives -1.
    int RowAt(int y) const
    {
        int h = 0;
        for (int i = 0; i < Rows.size(); ++i) {
            h += Rows[i].Separator ? kSeparatorHeight : kRowHeight;
            if (y < h) return i;
        }
        return -1;
    }
    // Selects a row; a separator is skipped in the direction of the last arrow key.
    void Select(int row, int direction = 1)
    {
        if (Rows.isEmpty()) return;
        // Wraps at both ends. With A, "-", B and Current on A, Down asks for row 1, finds the
        // separator and lands on B; Up asks for -1 and also lands on B. The count of tries ends
        // the loop when the list holds nothing but separators.
        for (int tries = 0; tries < Rows.size(); ++tries) {
            if (row < 0) row = Rows.size() - 1;
            if (row >= Rows.size()) row = 0;
            if (!Rows[row].Separator) break;
            row += direction;
        }
        // The loop can run out just after moving the row, which may then lie outside the list or
        // on a separator; the selection stays as it was.
        if (row < 0 || row >= Rows.size() || Rows[row].Separator) return;
        Current = row;
        update();
        // Called even when the row was already current, so a handler has to cope with a repeated
        // selection.
        if (OnSelect) OnSelect(row);
    }

protected:
    // A widget has a single tooltip of its own, so the text is looked up here by the row under the
    // mouse. A row without text also takes down the tip of the row left before.
    bool event(QEvent* e) override
    {
        if (e->type() == QEvent::ToolTip) {
            auto* help = static_cast<QHelpEvent*>(e);
            const int row = RowAt(help->pos().y());
            const QString tip = row >= 0 ? Rows[row].ToolTip : QString();
            if (tip.isEmpty()) QToolTip::hideText();
            else QToolTip::showText(help->globalPos(), tip, this);
            return true;
        }
        return QWidget::event(e);
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), kInterior);
        // Walks down with the same heights as TopOf and RowAt; if the three disagree, clicks hit a
        // different row from the one drawn.
        int y = 0;
        for (int i = 0; i < Rows.size(); ++i) {
            const Row& r = Rows[i];
            const int h = r.Separator ? kSeparatorHeight : kRowHeight;
            const QRect cell(0, y, width(), h);
            if (r.Separator) {
                // A silver line with a white one right below it makes the separator look engraved.
                p.setPen(kSilver);
                p.drawLine(9, y + h / 2, width() - 10, y + h / 2);
                p.setPen(Qt::white);
                p.drawLine(9, y + h / 2 + 1, width() - 10, y + h / 2 + 1);
            } else {
                const bool selected = i == Current;
                if (selected) GradientFillRect(p, cell, kSelectedTop, 20, 0, kSelectedBottom);
                p.setPen(r.Greyed ? kSilver : selected ? Qt::white : Qt::black);
                p.drawText(cell.adjusted(10, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, r.Caption);
            }
            y += h;
        }
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        if (e->button() != Qt::LeftButton) return;
        const int row = RowAt(int(e->position().y()));
        if (row < 0 || Rows[row].Separator) return;
        // Selecting comes before activating, so Current and the OnSelect handler are up to date
        // when OnActivate runs.
        Select(row);
        if (OnActivate) OnActivate(row);
    }
    void mouseMoveEvent(QMouseEvent*) override
    {
        if (OnMouseMove) OnMouseMove();
    }
    void keyPressEvent(QKeyEvent* e) override
    {
        LastKey = e->key();
        switch (e->key()) {
        case Qt::Key_Down:
            // With nothing selected, Current is -1: Down then asks for row 0, while Up asks for -2
            // and wraps to the last row.
            Select(Current + 1, 1);
            return;
        case Qt::Key_Up:
            Select(Current - 1, -1);
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (Current >= 0 && OnActivate) OnActivate(Current);
            return;
        default:
            // Ignored keys climb to the parent widgets. This is how Left, Right, F5 and Escape
            // reach the filter on m_background, and from there the form's keyPressEvent.
            e->ignore();
        }
    }
};

// The row of areas: one column per area, as wide as its caption plus 22 px.
class TAreaGrid : public QWidget {
public:
    explicit TAreaGrid(QWidget* parent) : QWidget(parent) { setCursor(Qt::PointingHandCursor); }
    QStringList Captions;
    QList<int> Widths;
    int Current = 0;
    std::function<void(int)> OnSelect;

    // Fills Captions and Widths together; paintEvent indexes both with one counter, so they must
    // keep the same length.
    void Build(const QStringList& captions)
    {
        Captions = captions;
        Widths.clear();
        QFont f = font();
        // Measured in bold because the selected caption is drawn bold; widths taken from the
        // normal font could cut it off.
        f.setBold(true);
        const QFontMetrics fm(f);
        int total = 0;
        for (const QString& c : captions) {
            Widths << fm.horizontalAdvance(c) + 22;
            total += Widths.last();
        }
        setFixedWidth(total);
        update();
    }
    // Left edge of a column within the grid: with widths 80 and 60, column 1 starts at 80.
    // OpenArea uses it to put the sub-area panel under its area.
    int LeftOf(int column) const
    {
        int x = 0;
        for (int i = 0; i < column && i < Widths.size(); ++i) x += Widths[i];
        return x;
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        int x = 0;
        for (int i = 0; i < Captions.size(); ++i) {
            const QRect cell(x, 0, Widths[i], height());
            p.fillRect(cell, Qt::white);
            const bool selected = i == Current;
            if (selected) {
                // The selected area takes the colour of the panels and gets no bottom line, so it
                // looks like a tab joined to the panel below it; the other areas are closed off by
                // a gray line.
                p.fillRect(cell.adjusted(0, 3, -3, 0), kInterior);
                p.setPen(Qt::gray);
                p.drawLine(cell.left(), cell.top() + 3, cell.right() - 3, cell.top() + 3);
                p.drawLine(cell.left(), cell.top() + 3, cell.left(), cell.bottom());
                p.drawLine(cell.right() - 3, cell.top() + 3, cell.right() - 3, cell.bottom());
            } else {
                GradientFillRect(p, QRect(cell.left(), cell.top() + 15, cell.width(), cell.height() - 15), Qt::white, 20, 0, kSilver);
                p.setPen(Qt::gray);
                p.drawLine(cell.left(), cell.bottom(), cell.right(), cell.bottom());
            }
            QFont f = font();
            f.setBold(selected);
            p.setFont(f);
            p.setPen(Qt::black);
            p.drawText(cell.adjusted(0, 3, 0, -3), Qt::AlignCenter | Qt::TextSingleLine, Captions[i]);
            x += Widths[i];
        }
    }
    void mousePressEvent(QMouseEvent* e) override
    {
        int x = 0;
        for (int i = 0; i < Widths.size(); ++i) {
            x += Widths[i];
            if (e->position().x() < x) {
                if (OnSelect) OnSelect(i);
                return;
            }
        }
    }
};

// ------------------------------------------------------------ window

TMainMenuForm::TMainMenuForm(QObject* caller, bool embedded) : TkxModuleForm(caller, embedded)
{
    SetWindowTag(this, -1);
    // Escape has a use of its own here: keyPressEvent closes the module panel with it.
    EscapeCloses = false;
    // Enter has to arrive at the grids as a key, where it activates the current row.
    EnterAsTab = false;
    AuditOnShow = false;
}

TMainMenuForm::~TMainMenuForm() = default;

// Creates and wires the widgets but puts no entries in them; the rows come later from BuildAreas,
// OpenArea and OpenSubArea.
void TMainMenuForm::mfOnCreate()
{
    SetTitle(QStringLiteral("Menú"));
    setWindowTitle(QStringLiteral("Menú"));
    QFont f(QStringLiteral("Verdana"));
    f.setPixelSize(11);
    setFont(f);
    setMinimumHeight(0);

    auto* layout = new QVBoxLayout(ClientArea());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_top = new QWidget;
    m_top->setFixedHeight(35);
    m_top->setAutoFillBackground(true);
    QPalette white = m_top->palette();
    white.setColor(QPalette::Window, Qt::white);
    m_top->setPalette(white);
    m_gridAreas = new TAreaGrid(m_top);
    m_gridAreas->setObjectName(QStringLiteral("gridAreas"));
    m_gridAreas->setGeometry(10, 0, 10, 35);
    m_gridAreas->OnSelect = [this](int column) { OpenArea(column); };
    layout->addWidget(m_top);

    m_background = new QWidget;
    m_background->setObjectName(QStringLiteral("PanelFondo"));
    m_background->setAutoFillBackground(true);
    QPalette bg = m_background->palette();
    bg.setColor(QPalette::Window, kBackground);
    m_background->setPalette(bg);
    m_background->installEventFilter(this);
    layout->addWidget(m_background, 1);

    // The panels belong to m_background but to no layout: OpenArea and OpenSubArea place them by
    // hand, so that they can overlap. The grid goes back through the reference, the panel as the
    // result.
    auto makePanel = [this](TMenuGrid*& grid, const char* name) {
        auto* panel = new QFrame(m_background);
        panel->setFrameShape(QFrame::Box);
        panel->setStyleSheet(QStringLiteral("QFrame { background: rgb(222,222,239); border: 1px solid gray; }"));
        grid = new TMenuGrid(panel);
        grid->setObjectName(QString::fromLatin1(name));
        grid->move(kInteriorBorder, kInteriorBorder);
        panel->hide();
        return panel;
    };
    m_panSubAreas = makePanel(m_gridSubAreas, "gridSubAreas");
    m_panModules = makePanel(m_gridModules, "gridModuls");
    // Entries 0 and 1 are the right and lower shadow of the sub-area panel, 2 and 3 those of the
    // module panel. They are separate widgets, so whoever hides a panel must hide its pair too.
    for (QFrame*& shadow : m_shadows) {
        shadow = new QFrame(m_background);
        shadow->setStyleSheet(QStringLiteral("background: silver;"));
        shadow->hide();
    }
    m_gridSubAreas->OnSelect = [this](int row) {
        if (row == m_shownSubArea) return;
        // Selecting another sub-area than the one shown hides its modules.
        if (m_panModules->isVisible() && row != m_shownSubArea && m_gridSubAreas->LastKey != 0) {
            m_panModules->hide();
            m_shadows[2]->hide();
            m_shadows[3]->hide();
            m_shownSubArea = -1;
        }
    };
    m_gridSubAreas->OnActivate = [this](int row) { OpenSubArea(row); };
    m_gridModules->OnActivate = [this](int row) { RunModule(row); };

    m_title = new QLabel(m_background);
    m_title2 = new QLabel(m_background);
    QFont tf(QStringLiteral("Trebuchet MS"));
    tf.setPixelSize(32);
    tf.setBold(true);
    // Both labels carry the same text, and resizeEvent sets them 2 px apart for a shadow effect.
    // m_title2 is created later and therefore lies on top.
    for (QLabel* l : {m_title2, m_title}) {
        l->setFont(tf);
        l->setCursor(Qt::PointingHandCursor);
        l->installEventFilter(this);
    }
    m_title2->setStyleSheet(QStringLiteral("color: gray;"));
    m_title->setStyleSheet(QStringLiteral("color: silver;"));
    resize(715, 474);
    ReadPlace();
}

void TMainMenuForm::ReadPlace()
{
    TkxApplicationRegistry reg(MainMenuRegistryKey());
    m_rememberedArea = reg.ReadInteger(QStringLiteral("AreaActual"), 1);
    m_rememberedSubArea = reg.ReadInteger(QStringLiteral("SubAreaActual"), 1);
    // A module number of -1 means that the module panel was closed; 0 opens the panel without
    // selecting a row, and higher numbers select one as well. See BeforeShowModule.
    m_rememberedModule = reg.ReadInteger(QStringLiteral("ModulActual"), 0);
}

QStringList TMainMenuForm::AreaCaptions() const
{
    return m_gridAreas->Captions;
}

QStringList TMainMenuForm::SubAreaCaptions() const
{
    QStringList out;
    for (const TkxModule* m : m_subAreas) out << m->Caption;
    return out;
}

QStringList TMainMenuForm::ModuleCaptions() const
{
    QStringList out;
    for (const TkxModule* m : m_modules) out << m->Caption;
    return out;
}

bool TMainMenuForm::ModulePanelShown() const
{
    // isHidden tells the panel's own state even while the menu window itself is not on screen;
    // isVisible would be false then.
    return !m_panModules->isHidden();
}

QList<int> TMainMenuForm::GreyedSubAreas() const
{
    QList<int> rows;
    for (int i = 0; i < m_gridSubAreas->Rows.size(); ++i)
        if (m_gridSubAreas->Rows[i].Greyed) rows << i;
    return rows;
}

QList<int> TMainMenuForm::GreyedModules() const
{
    QList<int> rows;
    for (int i = 0; i < m_gridModules->Rows.size(); ++i)
        if (m_gridModules->Rows[i].Greyed) rows << i;
    return rows;
}

QString TMainMenuForm::SubAreaToolTip(int row) const
{
    return row >= 0 && row < m_gridSubAreas->Rows.size() ? m_gridSubAreas->Rows[row].ToolTip : QString();
}

QString TMainMenuForm::ModuleToolTip(int row) const
{
    return row >= 0 && row < m_gridModules->Rows.size() ? m_gridModules->Rows[row].ToolTip : QString();
}

// Keeps catalogue positions, one for each column of the area grid, since BuildSubAreas scans
// onwards from them. They go stale if the catalogue changes, and this must then run again. Without
// a catalogue the row is left empty.
void TMainMenuForm::BuildAreas()
{
    m_areas.clear();
    QStringList captions;
    if (m_catalogue)
        for (int i = 0; i < m_catalogue->Count(); ++i)
            if ((*m_catalogue)[i]->Level == 0) {
                m_areas << i;
                captions << WithoutAmpersand((*m_catalogue)[i]->Caption);
            }
    m_gridAreas->Build(captions);
}

// Collects the level 1 entries up to the next level 0. For levels 0,1,2,2,1,2,0 and index 0, these
// are entries 1 and 4. The catalogue must not be null; OpenArea has tested it.
void TMainMenuForm::BuildSubAreas(int catalogueIndex)
{
    m_subAreas.clear();
    m_gridSubAreas->Rows.clear();
    for (int i = catalogueIndex + 1; i < m_catalogue->Count() && (*m_catalogue)[i]->Level != 0; ++i)
        if ((*m_catalogue)[i]->Level == 1) m_subAreas << (*m_catalogue)[i];
    // Runs after m_subAreas is complete because SubAreaAvailable and SubAreaHasAccess look the row
    // up in that list.
    for (int row = 0; row < m_subAreas.size(); ++row) {
        TMenuGrid::Row r;
        r.Caption = m_subAreas[row]->Caption;
        r.Separator = IsSeparator(m_subAreas[row]);
        const bool available = r.Separator || SubAreaAvailable(row);
        r.Greyed = !r.Separator && (!SubAreaHasAccess(row) || !available);
        // The tip explains a missing window only; a sub-area greyed for lack of access has none.
        // One without visible modules counts as not available and gets it.
        if (!available) r.ToolTip = ModuleNotAvailableText();
        m_gridSubAreas->Rows << r;
    }
    m_gridSubAreas->Current = -1;
}

// Finds the sub-area by its pointer and takes the visible entries of level 2 directly after it,
// separators included, stopping at any other level. The pointers are those of the catalogue. If
// the sub-area is not found, the scan is already past the end and the list is empty.
QList<TkxModule*> TMainMenuForm::ModulesOfSubArea(int row) const
{
    QList<TkxModule*> out;
    if (!m_catalogue || row < 0 || row >= m_subAreas.size()) return out;
    int i = 0;
    while (i < m_catalogue->Count() && (*m_catalogue)[i] != m_subAreas[row]) ++i;
    for (++i; i < m_catalogue->Count() && (*m_catalogue)[i]->Level == 2; ++i)
        if ((*m_catalogue)[i]->Visible) out << (*m_catalogue)[i];
    return out;
}

// One accessible module is enough. Only Access is looked at; Restricted is weighed for each module
// in OpenSubArea.
bool TMainMenuForm::SubAreaHasAccess(int row) const
{
    for (const TkxModule* m : ModulesOfSubArea(row))
        if (!IsSeparator(m) && m->Access) return true;
    return false;
}

// True when some module of the sub-area opens in this version.
bool TMainMenuForm::SubAreaAvailable(int row) const
{
    for (const TkxModule* m : ModulesOfSubArea(row))
        if (!IsSeparator(m) && IsModuleAvailable(m->Code)) return true;
    return false;
}

// Five plain rows give a grid 100 px high and a panel of 100 + 12 + 4 = 116 px. The width is fixed
// for each panel, and the grid gets it less the border on both sides.
void TMainMenuForm::SetPanelHeight(QWidget* panel, TMenuGrid* grid)
{
    const int width = panel == m_panSubAreas ? 200 : 230;
    grid->resize(width - 2 * kInteriorBorder, grid->ContentHeight());
    panel->resize(width, grid->ContentHeight() + 2 * kInteriorBorder + 4);
}

// Only enlarges: a size of 0, or one smaller than the present, changes nothing in that direction.
// Inside an MDI window the missing pixels are added to the subwindow, whose frame makes it larger
// than the form.
void TMainMenuForm::GrowTo(int width, int height)
{
    const int dw = std::max(0, width - this->width());
    const int dh = std::max(0, height - this->height());
    if (dw == 0 && dh == 0) return;
    if (QMdiSubWindow* sub = SubWindow()) sub->resize(sub->width() + dw, sub->height() + dh);
    else resize(this->width() + dw, this->height() + dh);
}

// The strips start 6 px in from the corner, as a shadow cast to the lower right. A 200 x 116 panel
// at (10, 0) gets a strip at x = 210 from y = 6, and one at y = 116 from x = 16.
void TMainMenuForm::PlaceShadows(QWidget* panel, QFrame* vertical, QFrame* horizontal)
{
    vertical->setGeometry(panel->x() + panel->width(), panel->y() + 6, 3, panel->height() - 4);
    horizontal->setGeometry(panel->x() + 6, panel->y() + panel->height(), panel->width() - 4, 3);
    vertical->show();
    horizontal->show();
    vertical->raise();
    horizontal->raise();
}

// A column outside the range wraps round, so Left on the first area opens the last one. Afterwards
// no sub-area is selected and the module panel is closed.
void TMainMenuForm::OpenArea(int column)
{
    if (!m_catalogue || m_areas.isEmpty()) return;
    if (column < 0) column = m_areas.size() - 1;
    if (column >= m_areas.size()) column = 0;
    m_shownSubArea = -1;
    m_areaColumn = column;
    m_gridAreas->Current = column;
    m_gridAreas->update();
    m_panSubAreas->hide();
    BuildSubAreas(m_areas[column]);
    m_panModules->hide();
    for (QFrame* s : m_shadows) s->hide();
    SetPanelHeight(m_panSubAreas, m_gridSubAreas);
    int left = m_gridAreas->x() + m_gridAreas->LeftOf(column);
    // The last area lines its panel up with the right edge of its tab, which is drawn 3 px short.
    // With the grid at 10, the column at 300 and 80 wide, left is 10 + 300 + 80 - 3 - 200 = 187.
    if (column == m_areas.size() - 1)
        left = m_gridAreas->x() + m_gridAreas->LeftOf(column) + m_gridAreas->Widths[column] - 3 - m_panSubAreas->width();
    // A single area is also the last one, and the sum above may then be negative; the panel stays
    // at the left border instead.
    m_panSubAreas->move(std::max(0, left), 0);
    PlaceShadows(m_panSubAreas, m_shadows[0], m_shadows[1]);
    // The window grows to show the row of areas and the panel whole.
    const int bottom = m_top->height() + m_panSubAreas->y() + m_panSubAreas->height();
    // A panel of 516 px ends at 35 + 516 = 551; in a window 474 px high that asks for 611. If the
    // panel fits, 0 leaves the height alone.
    GrowTo(m_gridAreas->x() + m_gridAreas->width() + 10, bottom > height() ? std::max(kMinimumHeight, bottom + 60) : 0);
    m_panSubAreas->show();
    m_gridSubAreas->update();
    m_gridSubAreas->setFocus();
}

void TMainMenuForm::SelectSubArea(int row)
{
    m_gridSubAreas->Select(row);
}

void TMainMenuForm::OpenSubArea(int row)
{
    if (row < 0 || row >= m_subAreas.size() || IsSeparator(m_subAreas[row])) return;
    // The two tests may be met by different modules, so a sub-area can open even though every
    // module in it is greyed.
    if (!SubAreaHasAccess(row) || !SubAreaAvailable(row)) return;
    // A call for the sub-area already on show closes its panel. Refresh has to work round this.
    if (!m_panModules->isHidden() && m_shownSubArea == row) {
        m_panModules->hide();
        m_shadows[2]->hide();
        m_shadows[3]->hide();
        m_shownSubArea = -1;
        return;
    }
    // Set directly and not through Select, so that the OnSelect handler does not run in the middle
    // of opening.
    m_gridSubAreas->Current = row;
    m_gridSubAreas->update();
    m_shownSubArea = row;
    m_modules = ModulesOfSubArea(row);
    m_gridModules->Rows.clear();
    const bool admin = IsAdministrator();
    // Adds one row for each entry of m_modules, separators too, so that a row number of the grid
    // can index the list in RunModule.
    for (const TkxModule* m : m_modules) {
        TMenuGrid::Row r;
        r.Caption = m->Caption;
        r.Separator = IsSeparator(m);
        const bool available = r.Separator || IsModuleAvailable(m->Code);
        r.Greyed = !r.Separator && (!m->Access || (m->Restricted && !admin) || !available);
        if (!available) r.ToolTip = ModuleNotAvailableText();
        m_gridModules->Rows << r;
    }
    m_gridModules->Current = -1;
    SetPanelHeight(m_panModules, m_gridModules);
    // The panel starts a little below the top of its row: for the third plain row, 40 + 0 + 6 + 10
    // = 56. It also covers the last 20 px of the sub-area panel, hence the raise.
    const int top = m_gridSubAreas->TopOf(row) + m_panSubAreas->y() + kInteriorBorder + 10;
    m_panModules->move(m_panSubAreas->x() + m_panSubAreas->width() - 20, top);
    m_panModules->show();
    m_panModules->raise();
    PlaceShadows(m_panModules, m_shadows[2], m_shadows[3]);
    const int bottom = m_top->height() + m_panModules->y() + m_panModules->height();
    GrowTo(m_panModules->x() + m_panModules->width() + 10, bottom > height() ? bottom + 60 : 0);
    m_gridModules->update();
    m_gridModules->setFocus();
}

void TMainMenuForm::SelectModule(int row)
{
    m_gridModules->Select(row);
}

// Takes the row number as an index into m_modules. An entry without a code does nothing, nor does
// a call while no OnExecuteModule handler is set.
void TMainMenuForm::RunModule(int row)
{
    if (row < 0 || row >= m_modules.size()) return;
    TkxModule* entry = m_modules[row];
    if (entry->Code.isEmpty() || !OnExecuteModule) return;
    // An entry whose window this version lacks stays shut.
    if (!IsModuleAvailable(entry->Code)) return;
    OnExecuteModule(entry);
}

void TMainMenuForm::Refresh()
{
    m_gridSubAreas->update();
    if (!m_panModules->isHidden() && m_shownSubArea >= 0) {
        const int row = m_shownSubArea;
        // Without this, OpenSubArea would take the call as a second one for the same row and close
        // the panel instead of building its rows anew.
        m_shownSubArea = -1;
        OpenSubArea(row);
    }
    if (m_rememberedModule > 0 && m_rememberedModule < m_gridModules->Rows.size()) SelectModule(m_rememberedModule);
    // The remembered module is spent after the first Refresh, so later ones do not pull the
    // selection back to it.
    m_rememberedModule = -1;
}

void TMainMenuForm::RestoreHeight()
{
    m_collapsed = false;
    ClientArea()->show();
    const int h = std::max(kMinimumHeight, m_fullHeight);
    // m_fullHeight is the height of the form, so the difference between subwindow and form, its
    // frame, is added on top.
    if (SubWindow()) SubWindow()->resize(SubWindow()->width(), h + (SubWindow()->height() - height()));
    else resize(width(), h);
}

void TMainMenuForm::SetCompanyCaption(const QString& text)
{
    m_title->setText(text);
    m_title2->setText(text);
    m_title->adjustSize();
    m_title2->adjustSize();
    // The labels hang from the lower edge by their own height, which the new text may have
    // changed. The null event asks for the placing alone.
    resizeEvent(nullptr);
}

QString TMainMenuForm::CompanyCaption() const
{
    return m_title->text();
}

void TMainMenuForm::BeforeShowModule()
{
    // First showing: the remembered area, sub-area and module.
    try {
        int area = m_rememberedArea;
        // The stored column may come from a catalogue with more areas than the present one.
        if (area >= m_areas.size() || area < 0) area = 0;
        OpenArea(area);
        // Has to follow OpenArea, which clears the selection, and come before OpenSubArea, which
        // is given the resulting Current. Select may move the remembered row: past the end it
        // wraps to the first, and from a separator it goes on to the next.
        SelectSubArea(m_rememberedSubArea);
        if (m_rememberedModule >= 0) OpenSubArea(m_gridSubAreas->Current);
        if (m_rememberedModule > 0 && m_rememberedModule < m_gridModules->Rows.size()) SelectModule(m_rememberedModule);
    } catch (...) {
        // A selection that cannot be restored leaves the first area.
    }
}

void TMainMenuForm::AfterShowModule()
{
    TkxModuleForm::AfterShowModule();
    // It shrinks while another window is active and comes back when activated.
    if (QMdiArea* area = ModuleMdiArea(); area && !m_followsActivation) {
        // Remembers that the signal is connected, so that a further call does not connect it
        // twice.
        m_followsActivation = true;
        // The area reports a null window when none is active any more; the menu then keeps its
        // height.
        connect(area, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* w) {
            if (w) WindowActivated(w == SubWindow());
        });
    }
}

void TMainMenuForm::WindowActivated(bool active)
{
    QMdiSubWindow* sub = SubWindow();
    if (!sub || sub->isMaximized() || sub->isMinimized()) return;
    if (active) {
        if (m_collapsed) RestoreHeight();
        return;
    }
    // Going from one other window to the next arrives here again; without this test the shrunken
    // height would be stored as the full one.
    if (m_collapsed) return;
    // Must be taken before the content is hidden and the window cut to 30 px, as RestoreHeight and
    // SaveUserSettings rely on it.
    m_fullHeight = height();
    m_collapsed = true;
    // Its title bar alone shows: the menu's content waits hidden, not
    // squeezed under the bar.
    ClientArea()->hide();
    sub->resize(sub->width(), 30);
}

void TMainMenuForm::SaveUserSettings()
{
    QMdiSubWindow* sub = SubWindow();
    if (!sub || sub->isMaximized() || sub->isMinimized()) return;
    TkxApplicationRegistry reg(MainMenuRegistryKey());
    QRect g = sub->geometry();
    // While the menu is shrunk, its geometry holds only the title bar's height; the full height
    // plus the frame is stored in its place.
    if (m_collapsed) g.setHeight(m_fullHeight + (sub->height() - height()));
    reg.SaveFormPosition(g, false);
}

// Writes the three values that ReadPlace reads. The module is stored as -1 when its panel is
// closed, so that the panel stays closed at the next start.
void TMainMenuForm::DoneModule()
{
    TkxApplicationRegistry reg(MainMenuRegistryKey());
    reg.WriteInteger(QStringLiteral("AreaActual"), m_areaColumn);
    reg.WriteInteger(QStringLiteral("SubAreaActual"), m_gridSubAreas->Current);
    reg.WriteInteger(QStringLiteral("ModulActual"), m_panModules->isHidden() ? -1 : m_gridModules->Current);
}

void TMainMenuForm::keyPressEvent(QKeyEvent* event)
{
    m_gridSubAreas->LastKey = event->key();
    switch (event->key()) {
    case Qt::Key_Left:
        OpenArea(m_areaColumn - 1);
        return;
    case Qt::Key_Right:
        OpenArea(m_areaColumn + 1);
        return;
    case Qt::Key_F5:
        if (OnOpenCompany) OnOpenCompany();
        return;
    case Qt::Key_Escape:
        m_panModules->hide();
        m_shadows[2]->hide();
        m_shadows[3]->hide();
        m_shownSubArea = -1;
        m_gridSubAreas->setFocus();
        return;
    default:
        TkxModuleForm::keyPressEvent(event);
    }
}

// Watches the background and the two title labels. A press on the background closes the module
// panel and still goes on to the base class; one on a title is used up when an OnShowAbout handler
// is set.
bool TMainMenuForm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        if (watched == m_background) {
            m_panModules->hide();
            m_shadows[2]->hide();
            m_shadows[3]->hide();
            m_shownSubArea = -1;
        } else if ((watched == m_title || watched == m_title2) && OnShowAbout) {
            OnShowAbout();
            return true;
        }
    }
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Keys that the focused grid ignored pass through the background on their way up. They are
        // handled here and stopped, so that the form does not get them a second time.
        if (key->key() == Qt::Key_Left || key->key() == Qt::Key_Right || key->key() == Qt::Key_F5 ||
            key->key() == Qt::Key_Escape) {
            keyPressEvent(key);
            return true;
        }
    }
    return TkxModuleForm::eventFilter(watched, event);
}

void TMainMenuForm::resizeEvent(QResizeEvent* event)
{
    if (event) TkxModuleForm::resizeEvent(event);
    // A resize can arrive before mfOnCreate has made the background and the labels.
    if (!m_background) return;
    m_title2->move(14, m_background->height() - m_title2->height() - 10);
    m_title->move(12, m_background->height() - m_title->height() - 12);
}

void TMainMenuForm::closeEvent(QCloseEvent* event)
{
    QMdiArea* area = ModuleMdiArea();
    int others = 0;
    if (area)
        for (QMdiSubWindow* w : area->subWindowList())
            if (w != SubWindow() && w->isVisible()) ++others;
    if (others > 0) {
        // The menu stays while other windows are open: the next one comes up.
        event->ignore();
        // This order lists the windows from the earliest activated to the latest, so walking it
        // backwards brings up the visible window used last before the menu.
        const QList<QMdiSubWindow*> windows = area->subWindowList(QMdiArea::ActivationHistoryOrder);
        for (auto it = windows.crbegin(); it != windows.crend(); ++it)
            if (*it != SubWindow() && (*it)->isVisible()) {
                area->setActiveSubWindow(*it);
                break;
            }
        return;
    }
    TkxModuleForm::closeEvent(event);
    // The base class may still refuse to close; OnLastClosed runs only once the closing is
    // accepted.
    if (event->isAccepted() && OnLastClosed) OnLastClosed();
}

} // namespace app
