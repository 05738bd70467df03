/*
 * Keeps a tree of typed rows and shows it as two columns, caption and value, with one editor
 * placed over the value of the current row. Nodes hang from an unseen root and cache how many
 * lines show below them; those counts turn grid rows into nodes and back. Typed text waits in
 * m_editText until PostEditValue gives it to the node, which stores it or passes it to its dataset
 * field. Larger changes belong between BeginUpdate and EndUpdate, which renumbers and binds the
 * rows again. The last part stores the rows in component text and reads them back.
 */
#include "framework/windows/kxDSheet.h"

#include "framework/data/kxClassComponentText.h"
#include "framework/data/kxDBErr.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxUtils.h"
#include "framework/windows/kxDBEdit.h"
#include "framework/windows/kxGridEditor.h"
#include "framework/windows/kxPickDateRange.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QRegularExpression>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace kxDSheet {
const QString ButtonHint = QStringLiteral("Haga clic en botón »");
const QString InvalidAmount =
    QStringLiteral("\"%1\" no es un importe válido. Escriba el importe con coma decimal y, si quiere, puntos de "
                   "millar (1.234,56), o con punto decimal (1234.56).");
const QString InvalidNumber = QStringLiteral("\"%1\" no es un número válido.");
} // namespace kxDSheet

namespace {

const QString kNotFound = QStringLiteral("Índice de contorno no encontrado");
const QString kMaxDepth = QStringLiteral("Profundidad máxima de contorno excedida");
const QString kParentCollapsed = QStringLiteral("El padre debe estar expandido");
const QString kInvalidName = QStringLiteral("Invalid kxNode Name: ");
const QString kDuplicatedName = QStringLiteral("Duplicated kxNode Name: ");
const QString kNodeNotFound = QStringLiteral(": kxNode not found.");
const QString kGroupValue = QStringLiteral("A ntGroup kxNode can't have a Value");
const QString kInvalidIndex = QStringLiteral("Índice de contorno inválido");
const QString kInvalidSelection = QStringLiteral("Selección inválida");

// Names take ASCII letters, digits and underscores and do not start with a digit: "Importe_2"
// passes, "2Importe" and "Año" do not.
bool IsIdentifier(const QString& name)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return re.match(name).hasMatch();
}

// The value as text, with the program's decimal separator.
QString ValueAsText(const Variant& v)
{
    switch (v.Type()) {
    case TVarType::Unassigned:
    case TVarType::Null: return QString();
    // Fifteen significant digits hide binary rounding: 0.1 + 0.2 gives "0.3". QString::number
    // writes a point whatever the locale, so the separator is put in afterwards.
    case TVarType::Double: return QString::number(*v.AsDoublePtr(), 'g', 15).replace(u'.', DecimalSeparator());
    case TVarType::Money: return v.AsMoneyPtr()->ToSqlText().replace(u'.', DecimalSeparator());
    case TVarType::Bool: return *v.AsBoolPtr() ? QStringLiteral("True") : QStringLiteral("False");
    case TVarType::DateTime: return DefaultDateTimeText(*v.AsDateTimePtr());
    default:
        try {
            return v.ToString();
        } catch (const EkxBase&) {
            return QString();
        }
    }
}

// Like the three functions after it, this returns nullopt for what cannot be converted, so the
// caller picks the default. A string must be a whole number once trimmed: " 12 " gives 12, while
// "12,5" and "12 kg" give nothing.
std::optional<int64_t> IntegerOf(const Variant& v)
{
    if (v.IsEmpty()) return std::nullopt;
    if (v.Type() == TVarType::String) {
        bool ok = false;
        const qlonglong n = v.AsStringPtr()->trimmed().toLongLong(&ok);
        if (ok) return n;
        return std::nullopt;
    }
    try {
        return v.ToInt64();
    } catch (const EkxBase&) {
        return std::nullopt;
    }
}

std::optional<double> DecimalOf(const Variant& v)
{
    if (v.IsEmpty()) return std::nullopt;
    // Strings go through the same reader that SetText uses to check typed decimals, so stored and
    // typed texts are understood alike.
    if (v.Type() == TVarType::String) return UserTextToDecimal(*v.AsStringPtr());
    try {
        return v.ToDouble();
    } catch (const EkxBase&) {
        return std::nullopt;
    }
}

std::optional<Money> MoneyOf(const Variant& v)
{
    if (v.IsEmpty()) return std::nullopt;
    if (v.Type() == TVarType::String) return UserTextToMoney(*v.AsStringPtr());
    try {
        return v.ToMoney();
    } catch (const EkxBase&) {
        return std::nullopt;
    }
}

// Text counts as true or false only when it is one of the listed words, in upper or lower case.
// Anything else gives nullopt and not false, so a caller can tell "no" from an unreadable text.
std::optional<bool> BooleanOf(const Variant& v)
{
    if (v.IsEmpty()) return std::nullopt;
    if (v.Type() == TVarType::String) {
        const QString s = v.AsStringPtr()->trimmed();
        for (const char* yes : {"true", "si", "sí", "s", "1"})
            if (s.compare(QString::fromUtf8(yes), Qt::CaseInsensitive) == 0) return true;
        for (const char* no : {"false", "no", "n", "0"})
            if (s.compare(QString::fromUtf8(no), Qt::CaseInsensitive) == 0) return false;
        return std::nullopt;
    }
    try {
        return v.ToBool();
    } catch (const EkxBase&) {
        return std::nullopt;
    }
}

// SetValue's conversion by kind (0, false or an empty text when not convertible).
Variant ConvertForKind(TkxNodeKind kind, const Variant& v)
{
    // Unassigned passes through unchanged, and SetValue later turns it into Null for a bound
    // field. The other values come out in the type of the kind, so m_value keeps one type per
    // kind.
    if (v.IsUnassigned()) return v;
    switch (kind) {
    case ntString:
    case ntText: return Variant(ValueAsText(v));
    case ntList:
    case ntInteger: return Variant(static_cast<long long>(IntegerOf(v).value_or(0)));
    case ntFloat: return Variant(DecimalOf(v).value_or(0.0));
    case ntCurrency: return Variant(MoneyOf(v).value_or(Money()));
    case ntBoolean: return Variant(BooleanOf(v).value_or(false));
    case ntDate: {
        // A date that cannot be read becomes an invalid QDateTime, which is how an empty date is
        // held here and what IsDateZero looks for.
        if (v.Type() == TVarType::DateTime) return v;
        if (v.Type() == TVarType::String) {
            try {
                const QDateTime d = UserTextToDate(*v.AsStringPtr());
                return d.isValid() ? Variant(d) : Variant(QDateTime());
            } catch (const EkxBase&) {
                return Variant(QDateTime());
            }
        }
        try {
            return Variant(v.ToDateTime());
        } catch (const EkxBase&) {
            return Variant(QDateTime());
        }
    }
    case ntGroup: throw ENodeError(kGroupValue);
    }
    return v;
}

// Tells an empty date from a real one. A value of another type counts as not empty, and the caller
// then converts it.
bool IsDateZero(const Variant& v)
{
    if (v.IsEmpty()) return true;
    if (v.Type() != TVarType::DateTime) return false;
    return !v.AsDateTimePtr()->isValid();
}

// Plus and minus boxes of the group rows, drawn once.
QPixmap MakeImage(bool plus, bool root)
{
    QPixmap pm(9, 9);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(QColor(128, 128, 128));
    p.setBrush(Qt::white);
    // With a one-pixel pen this outline covers pixels 0 to 8 both ways and so fills the 9 by 9
    // pixmap. Row and column 4 are its middle, where the bars cross.
    p.drawRect(0, 0, 8, 8);
    p.setPen(Qt::black);
    if (!root) p.drawLine(2, 4, 6, 4);
    if (plus && !root) p.drawLine(4, 2, 4, 6);
    if (root) p.drawPoint(4, 4);
    return pm;
}

} // namespace

// ===========================================================================
// TkxDataSheetNode

TkxDataSheetNode::TkxDataSheetNode(TkxCustomDataSheet* sheet, TkxNodeKind kind) : m_sheet(sheet), m_kind(kind) {}

// Deletes the node with its subtree and, when it still hangs in a tree, takes it out of its
// parent's list and tells the sheet.
TkxDataSheetNode::~TkxDataSheetNode()
{
    // Children first, from the last (each has left the list already).
    while (!m_children.isEmpty()) {
        TkxDataSheetNode* child = m_children.takeLast();
        // With no parent set, the child's own destructor skips the removal below. The sheet
        // therefore hears once about the node that was deleted and not about its descendants.
        child->m_parent = nullptr;
        delete child;
    }
    if (m_parent) {
        TkxDataSheetNode* parent = m_parent;
        const int position = static_cast<int>(parent->m_children.indexOf(this));
        parent->m_children.removeAt(position);
        m_parent = nullptr;
        if (m_sheet) m_sheet->NodeRemoved(this, parent, position);
    }
}

// The position in a walk of the whole tree, collapsed rows included: the root is 0 and the first
// row 1. Numbers are worked out again on demand after the tree changed, so an index must not be
// kept across insertions or removals.
int TkxDataSheetNode::Index() const
{
    if (m_sheet && !m_sheet->m_indexesValid) m_sheet->Renumber();
    return m_index;
}

// Counts the ancestors, so the root has level 0 and the top rows level 1.
int TkxDataSheetNode::Level() const
{
    int level = 0;
    for (const TkxDataSheetNode* n = m_parent; n; n = n->m_parent) ++level;
    return level;
}

// Opens or closes the node and brings the cached line counts up to the root in line. The sheet's
// layout is updated only when the number of lines shown really changed.
void TkxDataSheetNode::SetExpanded(bool expanded)
{
    if (!m_parent && m_sheet && this == m_sheet->Root()) return; // the root stays expanded
    if (expanded == m_expanded) return;
    TkxCustomDataSheet* sheet = m_sheet;
    const int before = sheet ? sheet->RowCount() : 0;
    if (expanded) {
        // A row can open only when its ancestors are open. This is checked before the event and
        // before the flag changes, so a refusal leaves the tree as it was.
        for (const TkxDataSheetNode* a = m_parent; a; a = a->m_parent)
            if (!a->m_expanded) throw ENodeError(kParentCollapsed);
        // The event comes before the flag is set and the lines are counted, so a handler can still
        // add children and have them counted by the RecountFrom below.
        if (sheet && sheet->OnExpand) sheet->OnExpand(sheet, Index());
        m_expanded = true;
        if (sheet) sheet->RecountFrom(this);
    } else {
        // The whole subtree collapses, from the leaves up.
        std::function<void(TkxDataSheetNode*)> collapse = [&](TkxDataSheetNode* n) {
            // Closing the descendants too means that opening the node again shows its direct
            // children and nothing deeper.
            for (TkxDataSheetNode* c : std::as_const(n->m_children)) collapse(c);
            n->m_expanded = false;
            n->m_expandCount = 0;
        };
        collapse(this);
        if (sheet) sheet->RecountFrom(this);
        if (sheet && sheet->OnCollapse) sheet->OnCollapse(sheet, Index());
    }
    if (sheet && sheet->RowCount() != before) sheet->RowCountChanged();
}

// The node opens before its children, because SetExpanded refuses a row under a closed ancestor.
void TkxDataSheetNode::FullExpand()
{
    SetExpanded(true);
    for (TkxDataSheetNode* c : std::as_const(m_children)) c->FullExpand();
}

void TkxDataSheetNode::SetCaption(const QString& caption)
{
    m_caption = caption;
    RepaintLine();
}

QString TkxDataSheetNode::GetCaption() const
{
    // A caption of its own wins; the field's label is used only while the caption is empty.
    if (!m_caption.isEmpty() || !m_field) return m_caption;
    return m_field->DisplayLabel();
}

QMenu* TkxDataSheetNode::PopupMenu() const
{
    return m_popupMenu.data();
}

void TkxDataSheetNode::SetPopupMenu(QMenu* menu)
{
    m_popupMenu = menu;
}

bool TkxDataSheetNode::ReadOnly() const
{
    // While a field is bound its own setting decides, and the row's m_readOnly has no effect.
    if (m_field) return m_field->ReadOnly();
    return m_readOnly;
}

// The first call gives the row its own copy of the sheet's fixed font, even if the caller just
// reads it. A later change of the sheet's font no longer reaches the row until SetParentFont(true)
// drops the copy.
QFont& TkxDataSheetNode::Font()
{
    if (!m_font) m_font = std::make_unique<QFont>(m_sheet ? m_sheet->FixedFont() : QFont());
    return *m_font;
}

void TkxDataSheetNode::SetParentFont(bool value)
{
    if (value) m_font.reset();
    else Font();
}

bool TkxDataSheetNode::LinkActive() const
{
    return m_sheet && m_sheet->DataLink()->Active();
}

Variant TkxDataSheetNode::GetValue() const
{
    if (m_field) return m_field->Value();
    switch (m_kind) {
    case ntList: {
        const std::optional<int64_t> i = IntegerOf(m_value);
        // A list value must be an integer that points at an existing item. With three items, 0 to
        // 2 are returned as they are, and 3 or a text gives 0.
        if (m_value.Type() == TVarType::Int && i && *i >= 0 && *i < m_items.size()) return m_value;
        return Variant(0);
    }
    case ntGroup: return Variant(QString());
    default: return m_value;
    }
}

// Converts to the row's kind, stores in the field or in the row, and reports the change. Setting a
// group throws, since ConvertForKind has no value for one.
void TkxDataSheetNode::SetValue(const Variant& value)
{
    const Variant v = ConvertForKind(m_kind, value);
    const Variant current = m_field ? m_field->Value() : m_value;
    // An equal value ends here, so OnChange does not fire and the field is not written. An
    // unassigned current value goes on, so the first assignment counts as a change.
    if (!current.IsUnassigned() && current == v) return;
    if (m_field) m_field->SetValue(v.IsUnassigned() ? Variant::Null() : v);
    else m_value = v;
    Changed();
}

// The owner's handler runs first, so the editor and the line show whatever it changed as well.
void TkxDataSheetNode::Changed()
{
    if (OnChange) OnChange(this);
    if (m_sheet && m_sheet->CurrentNode() == this) {
        try {
            m_sheet->RefreshEditor();
            // The editor has just been loaded with the stored value, so nothing typed is waiting
            // any more.
            m_sheet->m_editModified = false;
        } catch (const std::exception&) {
            // The editor catches up later.
        }
    }
    RepaintLine();
}

void TkxDataSheetNode::RepaintLine()
{
    if (!m_sheet || m_sheet->Updating()) return;
    const int row = m_sheet->GridRowOf(this);
    // A row under a closed ancestor has grid row -1 and needs no painting.
    if (row >= 0) m_sheet->RepaintRow(row);
}

int TkxDataSheetNode::GetAsInteger() const
{
    return static_cast<int>(IntegerOf(GetValue()).value_or(0));
}

// Works on the raw value: an index outside the items gives an empty text, where GetValue would
// give 0. A value that is no integer counts as 0 and shows the first item.
QString TkxDataSheetNode::ItemText() const
{
    const Variant v = m_field ? m_field->Value() : m_value;
    const int64_t index = IntegerOf(v).value_or(0);
    if (index < 0 || m_items.isEmpty() || index >= m_items.size()) return QString();
    return m_items[static_cast<int>(index)];
}

bool TkxDataSheetNode::BooleanValue() const
{
    if (m_field) return BooleanOf(m_field->Value()).value_or(false);
    return BooleanOf(m_value).value_or(false);
}

// The text for the editor. GetDisplayText is its counterpart for painting, which applies
// DisplayFormat and special forms that could not be typed back.
QString TkxDataSheetNode::GetText() const
{
    QString text;
    const auto yesNo = [this] { return BooleanValue() ? QStringLiteral("Si") : QStringLiteral("No"); };
    if (m_field) {
        // With a handler, the field's plain text is the starting point whatever the kind, and the
        // handler at the end gets it to change.
        if (OnGetText) text = m_field->Text();
        else if (m_kind == ntList) text = ItemText();
        else if (m_kind == ntBoolean) text = yesNo();
        else if (m_kind == ntGroup) text.clear();
        else text = m_field->DataSet() && m_field->DataSet()->Active() ? m_field->Text() : QString();
    } else {
        switch (m_kind) {
        case ntList: text = ItemText(); break;
        case ntBoolean: text = yesNo(); break;
        case ntDate: text = IsDateZero(m_value) ? QString() : DateToShortText(m_value.ToDateTime().date()); break;
        case ntGroup: break;
        case ntText:
            text = ValueAsText(m_value);
            // An empty text row that has a button shows the hint in the editor in place of
            // nothing.
            if (text.isEmpty() && OnButtonClick) text = kxDSheet::ButtonHint;
            break;
        default: text = ValueAsText(m_value); break;
        }
    }
    // The handler has the last word on the text. False asks for the text to edit; GetDisplayText
    // passes true for the text to show.
    if (OnGetText) OnGetText(const_cast<TkxDataSheetNode*>(this), text, false);
    return text;
}

QString TkxDataSheetNode::GetDisplayText() const
{
    QString text;
    const auto yesNo = [this] { return BooleanValue() ? QStringLiteral("Si") : QStringLiteral("No"); };
    if (m_field) {
        if (OnGetText) text = m_field->DisplayText();
        else if (m_kind == ntList) text = ItemText();
        else if (m_kind == ntBoolean) text = yesNo();
        else if (m_kind == ntGroup) text.clear();
        else text = m_field->DisplayText();
    } else {
        switch (m_kind) {
        case ntString: {
            text = ValueAsText(m_value);
            // A text made of spaces would look empty, so its length is shown: three spaces give
            // "[3] Espacios" and one gives "[1] Espacio".
            if (!text.isEmpty() && text.trimmed().isEmpty()) {
                const auto n = text.size();
                text = u'[' + QString::number(n) + u']' + (n == 1 ? QStringLiteral(" Espacio") : QStringLiteral(" Espacios"));
            }
            break;
        }
        case ntList: text = ItemText(); break;
        case ntInteger: {
            const int64_t n = IntegerOf(m_value).value_or(0);
            // An integer of 0 is shown blank, while decimals and amounts below go through their
            // format even when they are 0.
            text = n == 0 ? QString() : FormatFloat(DisplayFormat, static_cast<double>(n));
            break;
        }
        case ntFloat: text = FormatFloat(DisplayFormat, DecimalOf(m_value).value_or(0.0)); break;
        case ntCurrency: text = FormatCurr(DisplayFormat, MoneyOf(m_value).value_or(Money())); break;
        case ntBoolean: text = yesNo(); break;
        case ntDate:
            if (!IsDateZero(m_value)) {
                const QDateTime d = m_value.ToDateTime();
                text = DisplayFormat.isEmpty() ? DateToShortText(d.date()) : FormatDateTime(DisplayFormat, d);
            }
            break;
        case ntGroup: break;
        case ntText: text = ValueAsText(m_value); break;
        }
    }
    if (OnGetText) OnGetText(const_cast<TkxDataSheetNode*>(this), text, true);
    return text;
}

// Takes a text as the user typed it and turns it into a value by the row's kind. A refused text
// throws before anything is stored, so the old value stays and PostEditValue can keep the text in
// the editor.
void TkxDataSheetNode::SetText(const QString& text)
{
    // A handler replaces the whole conversion and has to store the value itself.
    if (OnSetText) {
        OnSetText(this, text);
    } else {
        // Decides where the text goes: to the field of an open dataset, or through SetValue to the
        // row.
        const bool active = m_field && LinkActive();
        switch (m_kind) {
        case ntList: {
            int index = -1;
            if (!text.isEmpty())
                for (int i = 0; i < m_items.size() && index < 0; ++i)
                    if (m_items[i].compare(text, Qt::CaseInsensitive) == 0) index = i;
            // Items are compared without case: with "No" and "Si", "si" gives 1. An empty text or
            // one that is not in the list gives 0.
            if (active) m_field->SetAsInteger(index < 0 ? 0 : index);
            else SetValue(Variant(index < 0 ? 0 : index));
            break;
        }
        case ntCurrency: {
            // The Spanish form and a plain point are read ("1.234,5",
            // "1234.5"); any other text is refused and the value stays.
            if (text.trimmed().isEmpty()) {
                // A blank amount means zero and is not an error.
                SetValue(Variant(Money()));
                break;
            }
            const std::optional<Money> amount = UserTextToMoney(text);
            if (!amount) throw EStop(kxDSheet::InvalidAmount.arg(text.trimmed()));
            SetValue(Variant(*amount));
            break;
        }
        case ntBoolean: {
            const QString t = text.trimmed();
            // "S" and "Si", in upper or lower case, mean yes; any other text means no.
            const bool yes = t.compare(u"S", Qt::CaseInsensitive) == 0 || t.compare(u"Si", Qt::CaseInsensitive) == 0;
            if (active) m_field->SetAsBoolean(yes);
            else SetValue(Variant(yes));
            break;
        }
        case ntDate: {
            const QDateTime d = UserTextToDate(CompleteTypedDay(text));
            // The time is cut to midnight so that the row holds a day and nothing more. A text
            // that gives no valid date empties the row.
            SetValue(d.isValid() ? Variant(QDateTime(d.date(), QTime(0, 0))) : Variant(QDateTime()));
            break;
        }
        case ntInteger:
        case ntFloat:
            if (!active) {
                // As with amounts, a typed text that is no number is refused.
                const QString t = text.trimmed();
                if (!t.isEmpty()) {
                    bool ok = true;
                    // Here the conversion only tests the text. SetValue converts it again by kind
                    // further down.
                    if (m_kind == ntInteger) t.toLongLong(&ok);
                    else ok = UserTextToDecimal(t).has_value();
                    if (!ok) throw EStop(kxDSheet::InvalidNumber.arg(t));
                }
                // A blank text counts as 0. Otherwise the checked text goes on as a string and
                // ConvertForKind makes the number.
                SetValue(t.isEmpty() ? Variant(0) : Variant(t));
                break;
            }
            m_field->SetText(text);
            break;
        default:
            if (active) m_field->SetText(IsDateField(m_field) ? CompleteTypedDay(text) : text);
            else SetValue(Variant(text));
            break;
        }
    }
    if (m_sheet && !m_sheet->Updating() && m_sheet->EditorVisible()) {
        // The editor loads the stored value again, so it shows the row's own form of it and not
        // what was typed.
        m_sheet->RefreshEditor();
    }
}

// Gives a new row the empty value of its kind. It writes m_value directly, so neither OnChange nor
// a bound field is involved. Lists and integers take the default, 0.
void TkxDataSheetNode::ResetValue()
{
    switch (m_kind) {
    case ntString:
    case ntGroup:
    case ntText: m_value = Variant(QString()); break;
    case ntFloat: m_value = Variant(0.0); break;
    case ntCurrency: m_value = Variant(Money()); break;
    case ntBoolean: m_value = Variant(false); break;
    case ntDate: m_value = Variant(QDateTime()); break;
    default: m_value = Variant(0); break;
    }
}

void TkxDataSheetNode::DoButtonClick()
{
    if (OnButtonClick) OnButtonClick(this);
}

// ===========================================================================
// TkxDataSheetDataLink

void TkxDataSheetDataLink::ActiveChanged()
{
    // The fields are looked up again before the refresh, because the rows hold plain pointers to
    // fields and the dataset behind the link may be another one.
    m_sheet->BindFields();
    m_sheet->Refresh();
}

void TkxDataSheetDataLink::DataSetChanged()
{
    m_sheet->Refresh();
    // The editor now shows the record's values. EditStarted goes false, so a bound row is not
    // written until CanEditModify starts a new edit.
    EditStarted = false;
}

void TkxDataSheetDataLink::DataSetScrolled()
{
    m_sheet->Refresh();
}

void TkxDataSheetDataLink::RecordChanged(TField* field)
{
    m_sheet->viewport()->update();
    TkxDataSheetNode* node = m_sheet->CurrentNode();
    // The editor is reloaded only when its text differs from the field's, so a notice about the
    // text just typed does not disturb the typing. A null field stands for the whole record.
    if (node && node->Field() && (!field || node->Field() == field) && node->Field()->Text() != m_sheet->EditorText()) {
        m_sheet->RefreshEditor();
        // Loading the text again would leave the caret at an unexpected place, so it goes to the
        // end.
        if (TkxDBGridInplaceEdit* editor = m_sheet->Editor()) editor->SetCaret(static_cast<int>(editor->Text().size()));
    }
    EditStarted = false;
}

void TkxDataSheetDataLink::LayoutChanged()
{
    m_sheet->viewport()->update();
}

void TkxDataSheetDataLink::UpdateData()
{
    // Pending text is posted only when an edit began through this sheet.
    if (EditStarted) m_sheet->PostEditValue();
}

// ===========================================================================
// TkxCustomDataSheet: the tree

TkxCustomDataSheet::TkxCustomDataSheet(QWidget* parent)
    : QAbstractScrollArea(parent), m_link(std::make_unique<TkxDataSheetDataLink>(this))
{
    setFrameStyle(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFocusPolicy(Qt::StrongFocus);
    // Moves must arrive with no button pressed, or the split cursor over the divider would not
    // appear.
    setMouseTracking(true);
    viewport()->setMouseTracking(true);
    m_color = palette().color(QPalette::Base);
    m_fixedColor = palette().color(QPalette::Button);
    m_currentCaptionColor = QColor(0, 0, 128);
    m_dividerColor = QColor(192, 192, 192);
    m_fixedFont = font();
    // The root is not a line of the grid. It stays open so that the top rows are counted, and
    // SetExpanded leaves it alone.
    m_root = new TkxDataSheetNode(this, ntGroup);
    m_root->m_expanded = true;
    m_root->m_index = 0;
    m_plus = MakeImage(true, false);
    m_minus = MakeImage(false, false);
    m_rootImage = MakeImage(false, true);
    // UpdateScrollBar divides the height by the row height, so that has to be known before the
    // call at the end.
    ComputeRowHeight();
    m_editor = new TkxDBGridInplaceEdit(this);
    m_editor->hide();
    // The sheet watches the focus of the inner edit widget through eventFilter, which is where
    // typed text is posted when the user leaves.
    m_editor->Editor()->installEventFilter(this);
    resize(121, 97);
    UpdateScrollBar();
}

TkxCustomDataSheet::~TkxCustomDataSheet()
{
    // The editor goes first, while the sheet it calls is whole.
    m_editor->Editor()->removeEventFilter(this);
    delete m_editor;
    m_editor = nullptr;
    // The editor pointer is already null, so a refresh set off by letting go of the source ends at
    // once in RefreshEditor.
    m_link->SetDataSource(nullptr);
    TkxDataSheetNode* root = m_root;
    // The pointer is cleared before the tree is deleted, so anything that calls back meanwhile
    // finds a sheet without rows.
    m_root = nullptr;
    m_current = nullptr;
    m_updateCount = 1; // no repaints while the rows go
    delete root;
}

// Every way of adding a row ends here. Errors are shown to the user and give nullptr, so callers
// must check the result. The row is not bound to a field yet; BindFields does that at EndUpdate or
// when the data link changes.
TkxDataSheetNode* TkxCustomDataSheet::InsertNode(TkxDataSheetNode* parent, const QString& caption, QObject* data,
                                                 const QString& name, TkxNodeKind kind)
{
    std::unique_ptr<TkxDataSheetNode> node;
    try {
        if (!parent) parent = m_root;
        // The parent must belong to this sheet and still hang in its tree; only the root may be
        // without a parent.
        if (parent->m_sheet != this || (parent != m_root && !parent->m_parent)) throw ENodeError(kInvalidIndex);
        node.reset(new TkxDataSheetNode(this, kind));
        if (!name.isEmpty()) {
            if (!IsIdentifier(name)) throw ENodeError(kInvalidName + name);
            // Names are unique in the whole tree regardless of case, because BindFields and
            // NodeByName find rows by them. Rows without a name are not checked.
            if (FindNode(name)) throw ENodeError(kDuplicatedName + name);
        }
        node->m_name = name;
        node->Data = data;
        node->m_caption = caption;
        node->ResetValue();
        // Kinds with a fixed choice get style 2 and long texts style 1, the one for which
        // Ctrl+Enter clicks the button. A caller may change it afterwards.
        if (kind == ntList) node->EditStyle = 2;
        else if (kind == ntBoolean) {
            node->m_items = {QStringLiteral("No"), QStringLiteral("Si")};
            node->EditStyle = 2;
        } else if (kind == ntText) {
            node->EditStyle = 1;
        }
        // The deepest parent accepted has level 255, so rows reach level 256 at most.
        if (parent->Level() >= 256) throw ENodeError(kMaxDepth);
        const int before = RowCount();
        node->m_parent = parent;
        parent->m_children.append(node.get());
        InvalidateIndexes();
        RecountFrom(parent);
        // From here the tree owns the row, and the parent's destructor deletes it.
        TkxDataSheetNode* added = node.release();
        // A row added under a closed parent changes no line, and the layout is left as it is.
        if (RowCount() != before) RowCountChanged();
        return added;
    } catch (const std::exception& e) {
        // The row is not added; the user sees why; the caller gets nothing.
        node.reset();
        HandleApplicationException(this, e);
        return nullptr;
    }
}

TkxDataSheetNode* TkxCustomDataSheet::Add(const QString& caption, const QString& name, TkxNodeKind kind)
{
    return InsertNode(m_root, caption, nullptr, name, kind);
}

TkxDataSheetNode* TkxCustomDataSheet::AddObject(const QString& caption, QObject* data, const QString& name,
                                                TkxNodeKind kind)
{
    return InsertNode(m_root, caption, data, name, kind);
}

TkxDataSheetNode* TkxCustomDataSheet::AddChild(TkxDataSheetNode* parent, const QString& caption, TkxNodeKind kind,
                                               const QString& name)
{
    return InsertNode(parent, caption, nullptr, name, kind);
}

TkxDataSheetNode* TkxCustomDataSheet::AddChildObject(TkxDataSheetNode* parent, const QString& caption, QObject* data,
                                                     TkxNodeKind kind, const QString& name)
{
    return InsertNode(parent, caption, data, name, kind);
}

// Numbers the tree parent first. For A with children B and C, followed by D, the root gets 0, A 1,
// B 2, C 3 and D 4, and the count is 5. It is const because the numbers are a cache filled on
// demand.
void TkxCustomDataSheet::Renumber() const
{
    int next = 0;
    std::function<void(TkxDataSheetNode*)> walk = [&](TkxDataSheetNode* n) {
        n->m_index = next++;
        for (TkxDataSheetNode* c : std::as_const(n->m_children)) walk(c);
    };
    if (m_root) walk(m_root);
    m_itemCount = next;
    m_indexesValid = true;
}

TkxDataSheetNode* TkxCustomDataSheet::Items(int index) const
{
    if (!m_indexesValid) Renumber();
    if (index < 0 || index >= m_itemCount) throw ENodeError(kNotFound);
    // Down the tree by the children's indexes (binary search at each level).
    TkxDataSheetNode* n = m_root;
    while (n->m_index != index) {
        const QList<TkxDataSheetNode*>& ch = n->m_children;
        // Finds the first child numbered above the index; the one before it is the row sought or
        // holds it. Looking for 3 among A (1) and D (4) stops at D and goes down into A, where C
        // (3) is found.
        auto it = std::upper_bound(ch.begin(), ch.end(), index,
                                   [](int i, const TkxDataSheetNode* c) { return i < c->m_index; });
        if (it == ch.begin()) throw ENodeError(kNotFound);
        n = *(it - 1);
    }
    return n;
}

// The count includes the root: three rows give 4, but a sheet without rows gives 0. It is thus one
// more than the highest index.
int TkxCustomDataSheet::ItemCount() const
{
    if (!m_root || m_root->m_children.isEmpty()) return 0;
    if (!m_indexesValid) Renumber();
    return m_itemCount;
}

// Searches depth first, ignoring case, and returns nullptr for an empty name. It visits the whole
// tree when the name is absent, which happens once for each named row added.
TkxDataSheetNode* TkxCustomDataSheet::FindNode(const QString& name) const
{
    if (!m_root || name.isEmpty()) return nullptr;
    const QString wanted = name.toUpper();
    std::function<TkxDataSheetNode*(TkxDataSheetNode*)> walk = [&](TkxDataSheetNode* n) -> TkxDataSheetNode* {
        for (TkxDataSheetNode* c : std::as_const(n->m_children)) {
            if (c->m_name.toUpper() == wanted) return c;
            if (TkxDataSheetNode* found = walk(c)) return found;
        }
        return nullptr;
    };
    return walk(m_root);
}

TkxDataSheetNode* TkxCustomDataSheet::NodeByName(const QString& name) const
{
    if (TkxDataSheetNode* n = FindNode(name)) return n;
    throw ENodeError(name + kNodeNotFound);
}

// Replaces the root, which takes all rows with it; node pointers held by callers are dead
// afterwards. The update bracket hides the editor and holds back repaints while there is no valid
// tree.
void TkxCustomDataSheet::Clear()
{
    BeginUpdate();
    try {
        delete m_root;
        m_root = new TkxDataSheetNode(this, ntGroup);
        m_root->m_expanded = true;
        m_current = nullptr;
        m_row = -1;
        InvalidateIndexes();
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TkxCustomDataSheet::RemoveNode(TkxDataSheetNode* node)
{
    // The root cannot be removed. For other rows the node's destructor does the rest and calls
    // NodeRemoved.
    if (!node || node == m_root) return;
    delete node;
}

void TkxCustomDataSheet::NodeRemoved(TkxDataSheetNode* node, TkxDataSheetNode* parent, int position)
{
    if (!m_root) return; // the sheet is going
    // The cached counts have not been recomputed yet, so this is still the number of lines before
    // the removal.
    const int before = RowCount();
    // The root stands for "no row" until a new one is chosen below.
    if (m_current == node) m_current = m_root;
    if (parent != m_root && parent->m_children.isEmpty()) {
        parent->m_expanded = false;
        parent->m_expandCount = 0;
    }
    InvalidateIndexes();
    RecountFrom(parent);
    // Inside an update the selection and layout wait for EndUpdate.
    if (Updating()) return;
    // The grid selects the parent when it has no children left, or the new
    // last child when the last one went.
    if (m_current == m_root || !m_current) {
        TkxDataSheetNode* target = nullptr;
        // After removing position 2 of three children, two are left and the last of them is
        // chosen. After removing position 0, the next sibling has moved up to 0 and is taken.
        if (parent != m_root && parent->m_children.isEmpty()) target = parent;
        else if (!parent->m_children.isEmpty() && position >= parent->m_children.size()) target = parent->m_children.last();
        else if (!parent->m_children.isEmpty()) target = parent->m_children.value(position);
        m_current = target;
    }
    if (RowCount() != before) RowCountChanged();
    else viewport()->update();
}

// Works from the node up to the root, as each count rests on those of its children. An open node
// with two children that show 0 and 2 lines below them gets (1 + 0) + (1 + 2) = 4; a closed one
// gets 0. Branches off this path keep their cached counts.
void TkxCustomDataSheet::RecountFrom(TkxDataSheetNode* node)
{
    for (TkxDataSheetNode* n = node; n; n = n->m_parent) {
        int count = 0;
        if (n->m_expanded)
            for (const TkxDataSheetNode* c : std::as_const(n->m_children)) count += 1 + c->m_expandCount;
        n->m_expandCount = count;
    }
}

void TkxCustomDataSheet::BeginUpdate()
{
    // Calls nest, and only the outermost one touches focus and editor. Each needs its EndUpdate,
    // also after an exception, or the sheet stays frozen.
    if (m_updateCount++ == 0) {
        if (m_editor->Editor()->hasFocus()) {
            // With the proxy in place setFocus would go straight back to the editor. Moving the
            // focus to the sheet before hiding the editor keeps it from jumping to another
            // control.
            setFocusProxy(nullptr);
            setFocus(Qt::OtherFocusReason);
        }
        setFocusProxy(nullptr);
        m_editor->hide();
    }
}

void TkxCustomDataSheet::EndUpdate()
{
    if (m_updateCount == 0) return;
    if (--m_updateCount > 0) return;
    // The order matters: numbers and current row first, then the scroll range, then the fields, so
    // that Refresh loads the editor with the right row and value. Text typed but not posted is
    // dropped.
    Renumber();
    m_editModified = false;
    m_editRow = -1;
    SyncCurrent();
    UpdateScrollBar();
    BindFields();
    Refresh();
}

void TkxCustomDataSheet::FullExpand()
{
    BeginUpdate();
    try {
        for (TkxDataSheetNode* c : std::as_const(m_root->m_children)) c->FullExpand();
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TkxCustomDataSheet::ToggleExpanded(TkxDataSheetNode* node)
{
    if (!node) return;
    node->SetExpanded(!node->Expanded());
}

// ===========================================================================
// TkxCustomDataSheet: rows on the grid

int TkxCustomDataSheet::RowCount() const
{
    return m_root ? m_root->m_expandCount : 0;
}

// Goes down the tree and uses the cached counts to jump over whole branches. With A open over B
// and C, then D: for row 3, A uses one and its two lines below use two, which leaves 0 at D. For
// row 2 the rest falls inside A, and the search goes on there.
TkxDataSheetNode* TkxCustomDataSheet::VisibleNode(int gridRow) const
{
    if (!m_root || gridRow < 0 || gridRow >= RowCount()) throw ENodeError(kNotFound);
    int remaining = gridRow; // rows to skip below the current parent
    TkxDataSheetNode* n = m_root;
    for (;;) {
        bool found = false;
        for (TkxDataSheetNode* c : std::as_const(n->m_children)) {
            if (remaining == 0) return c;
            --remaining;
            if (remaining < c->m_expandCount) {
                n = c;
                found = true;
                break;
            }
            remaining -= c->m_expandCount;
        }
        if (!found) throw ENodeError(kNotFound);
    }
}

// The inverse of VisibleNode: adds up the lines of earlier siblings and of the parents on the way
// up. In the same tree C has B before it (1) and A above it (1), so it is row 2. The root and rows
// under a closed ancestor give -1.
int TkxCustomDataSheet::GridRowOf(const TkxDataSheetNode* node) const
{
    if (!node || node == m_root || !m_root) return -1;
    int row = 0;
    const TkxDataSheetNode* n = node;
    while (n->m_parent) {
        const TkxDataSheetNode* p = n->m_parent;
        if (!p->m_expanded) return -1;
        for (const TkxDataSheetNode* c : std::as_const(p->m_children)) {
            if (c == n) break;
            row += 1 + c->m_expandCount;
        }
        if (p != m_root) row += 1; // the parent's own line
        n = p;
    }
    return row;
}

TkxDataSheetNode* TkxCustomDataSheet::CurrentNode() const
{
    // Goes by m_row and not by m_current, so it gives nullptr while the row number is out of
    // range.
    if (m_row < 0 || m_row >= RowCount()) return nullptr;
    return VisibleNode(m_row);
}

// Brings m_row and m_current back in line after the tree changed. The node leads: when rows are
// added above it, it stays selected and its number moves.
void TkxCustomDataSheet::SyncCurrent()
{
    const int rows = RowCount();
    if (rows == 0) {
        m_row = -1;
        m_current = nullptr;
        m_editor->hide();
        return;
    }
    TkxDataSheetNode* n = m_current;
    if (n && n != m_root) {
        // A hidden row gives way to its visible ancestor.
        while (n->m_parent && n->m_parent != m_root && GridRowOf(n) < 0) n = n->m_parent;
        m_row = GridRowOf(n);
    }
    // With no current node the old row number is kept within the rows, and after Clear, which sets
    // it to -1, the first row is selected.
    if (m_row < 0) m_row = 0;
    if (m_row >= rows) m_row = rows - 1;
    m_current = VisibleNode(m_row);
}

void TkxCustomDataSheet::RowCountChanged()
{
    // The scroll range is renewed before EnsureVisible, since a scroll bar limits its value to the
    // range it has. The editor comes last, because its place depends on the scroll position.
    if (Updating()) return;
    SyncCurrent();
    UpdateScrollBar();
    EnsureVisible(m_row);
    RefreshEditor();
    viewport()->update();
}

// Returns the index in the tree, not the grid row; 0 means that there is no row. It chooses a
// current row when none is set, and so is not const.
int TkxCustomDataSheet::SelectedIndex()
{
    if (RowCount() == 0) return 0;
    if (!m_current || m_current == m_root) m_current = VisibleNode(std::max(0, m_row));
    SyncCurrent();
    return m_current ? m_current->Index() : 0;
}

void TkxCustomDataSheet::SetSelectedIndex(int index)
{
    if (Updating()) return;
    // 0 is the root and is taken as the first row when there is one. Negative numbers, and 0 on an
    // empty sheet, throw.
    if (index == 0 && RowCount() > 0) index = 1;
    if (index <= 0) throw ENodeError(kInvalidSelection);
    TkxDataSheetNode* n = Items(index);
    while (n->m_parent && n->m_parent != m_root && GridRowOf(n) < 0) n = n->m_parent;
    Select(n);
}

void TkxCustomDataSheet::Select(TkxDataSheetNode* node)
{
    const int row = GridRowOf(node);
    // A row under a closed ancestor cannot be selected; the selection stays where it is.
    if (row < 0) return;
    SetCurrentRow(row);
}

// Moves the selection, the scroll position and the editor to another row. Rows outside the grid
// are ignored.
void TkxCustomDataSheet::SetCurrentRow(int gridRow, bool post)
{
    if (gridRow < 0 || gridRow >= RowCount()) return;
    // Choosing the current row again only scrolls to it, and text being typed stays pending.
    if (gridRow == m_row && m_current == VisibleNode(gridRow)) {
        EnsureVisible(gridRow);
        return;
    }
    if (post) {
        // Selecting another cell: pending text first.
        PostEditValue();
        // Reached only when the post went through: a refused text throws above, before m_row
        // changes, and the user stays on the row to correct it.
        m_editModified = false;
        m_editRow = -1;
    }
    const int old = m_row;
    m_row = gridRow;
    m_current = VisibleNode(gridRow);
    EnsureVisible(gridRow);
    RepaintRow(old);
    RepaintRow(gridRow);
    RefreshEditor();
}

// ===========================================================================
// TkxCustomDataSheet: editing

bool TkxCustomDataSheet::EditorVisible() const
{
    return m_editor && m_editor->isVisible();
}

// The editor is placed whenever it is meant to show, also while its window
// is hidden: a sheet resized before its window shows (a stored design's size)
// would otherwise show its editor at the old width.
bool TkxCustomDataSheet::EditorShown() const
{
    return m_editor && !m_editor->isHidden();
}

// Loads the text of a row for the editor. Pending text is posted first, as m_editText is about to
// be overwritten, and m_editRow remembers which row the new text belongs to.
QString TkxCustomDataSheet::GetEditText(int gridRow)
{
    PostEditValue();
    m_editModified = false;
    m_editRow = gridRow;
    TkxDataSheetNode* node = gridRow >= 0 && gridRow < RowCount() ? VisibleNode(gridRow) : nullptr;
    m_editText = node ? node->GetText() : QString();
    return m_editText;
}

void TkxCustomDataSheet::SetEditText(int gridRow, const QString& text)
{
    // Text for a row other than the one loaded is ignored, so a late call cannot write into the
    // wrong row.
    if (gridRow != m_editRow) return;
    m_editModified = true;
    m_editText = text;
}

QString TkxCustomDataSheet::GetEditMask(int gridRow) const
{
    TkxDataSheetNode* node = gridRow >= 0 && gridRow < RowCount() ? VisibleNode(gridRow) : nullptr;
    if (!node) return QString();
    // With an open dataset the mask comes from the field alone; the row's own mask serves while
    // there is none.
    if (m_link->Active()) return node->Field() ? node->Field()->EditMask() : QString();
    return node->EditMask;
}

int TkxCustomDataSheet::GetEditLimit(int gridRow) const
{
    TkxDataSheetNode* node = gridRow >= 0 && gridRow < RowCount() ? VisibleNode(gridRow) : nullptr;
    if (node && m_link->Active() && node->Field() && node->Field()->DataType() == TFieldType::String)
        return node->Field()->Size();
    return 0;
}

bool TkxCustomDataSheet::CanEditModify()
{
    TkxDataSheetNode* node = CurrentNode();
    if (m_readOnly || !node || node->ReadOnly() || !node->Enabled || node->Kind() == ntGroup || node->Kind() == ntText)
        return false;
    if (!m_link->DataSource() || !m_link->DataSet() || !m_link->Active() || m_link->ReadOnly()) return true;
    TField* f = node->Field();
    if (!f || (f->CanModify() && f->DataType() != TFieldType::Blob)) {
        // Typing puts the dataset in edit mode, and the change is refused when it does not get
        // there. EditStarted later allows PostEditValue to write to a bound field.
        m_link->Edit();
        m_link->EditStarted = m_link->Editing();
        return m_link->EditStarted;
    }
    return true;
}

// Hands the typed text to the current row. It does nothing without pending text, and it throws
// when the row refuses the text.
void TkxCustomDataSheet::PostEditValue()
{
    if (!m_editModified) return;
    TkxDataSheetNode* node = CurrentNode();
    // Text equal to what the row already gives is not written, so passing over a row does not
    // modify its record.
    if (!node || node->GetText() == m_editText) return;
    // The flag is cleared and the text copied before the row takes it. A call that comes back here
    // while the value is being stored then finds nothing pending, and m_editText may be replaced
    // meanwhile.
    m_editModified = false;
    const QString text = m_editText;
    try {
        if (m_link->Active() && node->Bound()) {
            if (m_link->EditStarted) {
                m_link->EditStarted = false;
                node->SetText(text);
            }
        } else {
            node->SetText(text);
        }
    } catch (...) {
        // Refused: the typed text stays in the editor to be corrected.
        m_editModified = true;
        m_editText = text;
        throw;
    }
    m_editText.clear();
}

void TkxCustomDataSheet::InvalidateEditor()
{
    RefreshEditor();
}

// Puts the editor on the current row with its present text, or hides it when there is nothing to
// edit. Most changes of state end with this call.
void TkxCustomDataSheet::RefreshEditor()
{
    if (!m_editor || !m_root) return;
    if (Updating() || RowCount() == 0 || m_row < 0) {
        const bool hadFocus = m_editor->Editor()->hasFocus();
        setFocusProxy(nullptr);
        // The proxy is gone by now, so the focus really lands on the sheet.
        if (hadFocus) setFocus(Qt::OtherFocusReason);
        m_editor->hide();
        return;
    }
    // Loading the text can post pending text, and SetText asks for a refresh again. The flag
    // breaks that circle.
    if (m_loadingEditor) return;
    m_loadingEditor = true;
    try {
        PlaceEditor();
        m_editor->UpdateContents();
    } catch (...) {
        // Without the reset on this path, later refreshes would return early and the editor would
        // not load again.
        m_loadingEditor = false;
        throw;
    }
    m_loadingEditor = false;
    if (!m_editor->isVisible()) m_editor->show();
    // The editor takes the sheet's place in the window's focus chain.
    if (focusProxy() != m_editor->Editor()) setFocusProxy(m_editor->Editor());
    // Only a sheet that already has the focus passes it on, so a data change does not steal it
    // from another control.
    if (m_focused && !m_editor->Editor()->hasFocus()) m_editor->Editor()->setFocus(Qt::OtherFocusReason);
    if (m_focused) m_editor->SetEditorFocusColor();
    else m_editor->RestoreEditorColor();
}

void TkxCustomDataSheet::PlaceEditor()
{
    const QRect cell = ValueRect(m_row);
    // The cell is given in viewport coordinates, but the editor is a child of the sheet, so the
    // viewport's position is added.
    m_editor->setGeometry(cell.translated(viewport()->pos()));
}

void TkxCustomDataSheet::ShowEditor()
{
    // Editor mode on: the editor shows (it always does when it can) and has the focus.
    if (!EditorVisible()) RefreshEditor();
    if (EditorVisible() && m_focused) m_editor->Editor()->setFocus(Qt::OtherFocusReason);
}

void TkxCustomDataSheet::Refresh()
{
    RefreshEditor();
    viewport()->update();
}

// Connects rows to fields by name. Bindings are reset first, so no pointer to a field of a former
// dataset remains. Groups, rows without a name and names that the dataset lacks stay unbound and
// keep their own value.
void TkxCustomDataSheet::BindFields()
{
    if (!m_root) return;
    TDataSet* ds = m_link->DataSet();
    std::function<void(TkxDataSheetNode*)> walk = [&](TkxDataSheetNode* n) {
        for (TkxDataSheetNode* c : std::as_const(n->m_children)) {
            c->m_field = nullptr;
            if (ds && c->Kind() != ntGroup && !c->Name().isEmpty()) c->m_field = ds->FindField(c->Name());
            walk(c);
        }
    };
    walk(m_root);
}

void TkxCustomDataSheet::Loaded()
{
    if (!m_root) return;
    // With the loaded rows closed, the lines shown are the top rows alone.
    m_root->m_expandCount = m_root->ChildCount();
    m_current = m_root;
    m_row = RowCount() > 0 ? 0 : -1;
    if (m_root->HasChildren()) {
        m_root->m_children.first()->Index();
        m_current = m_root->m_children.first();
    }
    UpdateScrollBar();
    RefreshEditor();
    viewport()->update();
}

void TkxCustomDataSheet::SetDataSource(TDataSource* source)
{
    if (m_link->DataSource() == source) return;
    m_link->SetDataSource(source);
    BindFields();
    Refresh();
}

void TkxCustomDataSheet::PickDateRange(TkxDataSheetNode* sender)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    auto dialog = std::make_unique<TkxPickDateRangeForm>(this);
    // Starts from the editor's text, so a range typed but not yet posted is taken into account.
    dialog->SetRangeText(m_editor->Text());
    QApplication::restoreOverrideCursor();
    if (dialog->Execute()) {
        m_editor->SetText(dialog->RangeText());
        // The editor's text reaches the row as typed text does.
        SetEditText(m_row, m_editor->Text());
        PostEditValue();
        RefreshEditor();
        m_editor->SelectAll();
    }
}

void TkxCustomDataSheet::ShowNodeMenu(TkxDataSheetNode* node)
{
    if (!node || !node->PopupMenu() || m_row < 0) return;
    const QRect cell = ValueRect(m_row);
    node->PopupMenu()->popup(viewport()->mapToGlobal(QPoint(cell.right() - 25, cell.bottom())));
}

// ===========================================================================
// TkxCustomDataSheet: look

void TkxCustomDataSheet::SetCaptionWidth(int width)
{
    // The client width: the viewport's, known from the widget's own size
    // before it is first shown.
    int client = viewport()->width();
    if (!isVisible()) {
        client = contentsRect().width();
        // The bar takes room only when there is something to scroll.
        if (verticalScrollBar()->maximum() > 0) client -= verticalScrollBar()->sizeHint().width();
    }
    // Both columns keep at least 30 pixels: in a client width of 300, 30 to 270 are accepted.
    // Widths outside are ignored and not adjusted, so a drag too far leaves the last good width.
    if (width == m_captionWidth || width < 30 || width > client - 30) return;
    m_settingCaptionWidth = true;
    m_captionWidth = width;
    if (m_row >= 0 && EditorShown()) PlaceEditor();
    viewport()->update();
    m_settingCaptionWidth = false;
}

// Widens the caption column to its longest visible caption and does not narrow it. Rows under
// closed ancestors are not measured.
void TkxCustomDataSheet::FitCaptionWidth()
{
    int needed = 0;
    for (int row = 0; row < RowCount(); ++row) {
        TkxDataSheetNode* node = VisibleNode(row);
        QFont font = node->ParentFont() ? m_fixedFont : node->Font();
        // Bit 8 draws the current caption bold and starts captions with a space, so the wider form
        // is measured for each row.
        if (m_displayOptions & 8) font.setBold(true);
        QString caption = node->GetCaption();
        if (m_displayOptions & 8) caption.prepend(u' ');
        // The text starts 2 pixels after the indent and ends before the
        // column's last pixel, with one to spare for a fraction of a pixel.
        needed = std::max(needed, IndentOf(node) + 2 + QFontMetrics(font).horizontalAdvance(caption) + 2);
    }
    const int client = isVisible() ? viewport()->width() : contentsRect().width() - verticalScrollBar()->sizeHint().width();
    // Limited beforehand, because SetCaptionWidth would ignore a width that is too large.
    if (needed > m_captionWidth) SetCaptionWidth(std::min(needed, client - 30));
}

void TkxCustomDataSheet::SetDisplayOptions(int options)
{
    m_displayOptions = options;
    viewport()->update();
}

void TkxCustomDataSheet::SetFixedFont(const QFont& font)
{
    m_fixedFont = font;
    viewport()->update();
}

void TkxCustomDataSheet::SetFixedColor(const QColor& color)
{
    m_fixedColor = color;
    viewport()->update();
}

void TkxCustomDataSheet::SetColor(const QColor& color)
{
    m_color = color;
    viewport()->update();
}

void TkxCustomDataSheet::SetReadOnly(bool value)
{
    m_readOnly = value;
    RefreshEditor();
}

void TkxCustomDataSheet::ComputeRowHeight()
{
    // A font set in pixels has no point size, so it is derived from the pixels.
    const double points = font().pointSizeF() > 0 ? font().pointSizeF() : font().pixelSize() * 72.0 / logicalDpiY();
    const int h = static_cast<int>(std::lround(points * logicalDpiY() / 72.0));
    int rowHeight = static_cast<int>(std::lround(h * 138 / 100.0));
    // An odd height has a middle pixel for the connecting lines. 10 points at 96 dpi make 13
    // pixels, 13 * 1.38 gives 18, and that becomes 19.
    if (rowHeight % 2 == 0) ++rowHeight;
    m_rowHeight = rowHeight;
}

void TkxCustomDataSheet::changeEvent(QEvent* event)
{
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        // The row height follows the font, and the scroll range and the editor's place follow the
        // row height.
        ComputeRowHeight();
        UpdateScrollBar();
        if (EditorShown()) PlaceEditor();
        viewport()->update();
    }
}

// The bar counts rows, not pixels. With 19-pixel rows and the line of bit 4 the step is 20, so a
// viewport 97 high shows 4 whole rows, and ten rows give a range of 0 to 6.
void TkxCustomDataSheet::UpdateScrollBar()
{
    const int pitch = m_rowHeight + ((m_displayOptions & 4) ? 1 : 0);
    const int visible = std::max(1, viewport()->height() / pitch);
    QScrollBar* bar = verticalScrollBar();
    bar->setRange(0, std::max(0, RowCount() - visible));
    bar->setPageStep(visible);
    bar->setSingleStep(1);
}

void TkxCustomDataSheet::EnsureVisible(int gridRow)
{
    if (gridRow < 0) return;
    const int pitch = m_rowHeight + ((m_displayOptions & 4) ? 1 : 0);
    const int visible = std::max(1, viewport()->height() / pitch);
    QScrollBar* bar = verticalScrollBar();
    // Scrolls by the least amount. With 4 rows visible from row 0, row 5 sets the bar to 2, which
    // shows rows 2 to 5.
    if (gridRow < bar->value()) bar->setValue(gridRow);
    else if (gridRow >= bar->value() + visible) bar->setValue(gridRow - visible + 1);
}

// The bar moves by whole rows, so nothing is shifted by pixels; the editor is placed anew and the
// rows are painted from the new first row.
void TkxCustomDataSheet::scrollContentsBy(int, int)
{
    if (EditorShown()) PlaceEditor();
    viewport()->update();
}

void TkxCustomDataSheet::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollBar();
    if (EditorShown()) PlaceEditor();
    if (FitsCaptions) FitCaptionWidth();
}

QRect TkxCustomDataSheet::CaptionRect(int gridRow) const
{
    const int pitch = m_rowHeight + ((m_displayOptions & 4) ? 1 : 0);
    // Rows above the first visible one get a negative top.
    const int y = (gridRow - verticalScrollBar()->value()) * pitch;
    return QRect(0, y, m_captionWidth, m_rowHeight);
}

QRect TkxCustomDataSheet::ValueRect(int gridRow) const
{
    const int pitch = m_rowHeight + ((m_displayOptions & 4) ? 1 : 0);
    const int y = (gridRow - verticalScrollBar()->value()) * pitch;
    // Bit 1 leaves one pixel between the columns for the divider.
    const int left = m_captionWidth + ((m_displayOptions & 1) ? 1 : 0);
    return QRect(left, y, std::max(0, viewport()->width() - left), m_rowHeight);
}

void TkxCustomDataSheet::RepaintRow(int gridRow)
{
    if (gridRow < 0 || Updating()) return;
    // One pixel more than the row, to take in the line that bit 4 draws below it.
    viewport()->update(QRect(0, CaptionRect(gridRow).top(), viewport()->width(), m_rowHeight + 1));
}

// One row height per level. With 19-pixel rows, levels 1 and 2 start at 0 and 19; with bit 64 set
// they start at 19 and 38, which leaves room for the box of a top group.
int TkxCustomDataSheet::IndentOf(const TkxDataSheetNode* node) const
{
    const int level = node->Level();
    if (level == 1 && !node->HasChildren() && !(m_displayOptions & 64)) return 0;
    return (m_displayOptions & 64) ? m_rowHeight * level : m_rowHeight * (level - 1);
}

void TkxCustomDataSheet::DrawCaption(QPainter& p, int gridRow, const QRect& r)
{
    TkxDataSheetNode* node = VisibleNode(gridRow);
    QFont f = node->ParentFont() ? m_fixedFont : node->Font();
    QColor textColor = palette().color(QPalette::WindowText);
    // The highlight needs both the current row and the focus, so it goes away when the user leaves
    // the sheet.
    if (gridRow == m_row && (m_displayOptions & 8) && m_focused) {
        textColor = m_currentCaptionColor;
        f.setBold(true);
    }
    p.fillRect(r, m_fixedColor);
    if (m_displayOptions & 1) {
        p.setPen(m_dividerColor);
        p.drawLine(r.right(), r.top(), r.right(), r.bottom());
    }
    const int indent = IndentOf(node);
    const int left = r.left() + indent;
    const int half = m_rowHeight / 2;
    if (m_displayOptions & 16) {
        const QColor dots = palette().color(QPalette::Mid);
        const auto vline = [&](int x, int y0, int y1) {
            // Dots fall on odd viewport coordinates and not on every second pixel of the row, so
            // the pattern joins up from one row to the next.
            for (int y = y0; y <= y1; ++y)
                if (y % 2) p.fillRect(QRect(x, y, 1, 1), dots);
        };
        const auto hline = [&](int x0, int x1, int y) {
            for (int x = x0; x <= x1; ++x)
                if (x % 2) p.fillRect(QRect(x, y, 1, 1), dots);
        };
        if (node->Level() > 1) {
            const int x = left - half;
            const TkxDataSheetNode* parent = node->Parent();
            const bool last = parent->m_children.last() == node;
            // The last child's line stops at half height and forms a corner; for the others it
            // runs on to the next sibling.
            vline(x, r.top(), last ? r.top() + half : r.bottom());
            hline(x, x + half, r.top() + half);
            int ax = x - m_rowHeight;
            for (const TkxDataSheetNode* a = parent; a && a->Level() > 1; a = a->Parent(), ax -= m_rowHeight) {
                const TkxDataSheetNode* ap = a->Parent();
                // Further left, an ancestor's line passes through this row only when that ancestor
                // has a later sibling to lead to.
                if (ap && ap->m_children.last() != a) vline(ax, r.top(), r.bottom());
            }
        }
    }
    if ((m_displayOptions & 32) && node->Kind() == ntGroup) {
        const QPixmap& img = node->Expanded() ? m_minus : m_plus;
        p.drawPixmap(left - m_rowHeight + 3, r.top() + (r.height() - img.height()) / 2, img);
    }
    p.setFont(f);
    p.setPen(textColor);
    QString caption = node->GetCaption();
    if (m_displayOptions & 8) caption.prepend(u' ');
    const QRect textRect(left + 2, r.top(), std::max(0, r.right() - left - 2), r.height());
    p.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
               p.fontMetrics().elidedText(caption, Qt::ElideRight, textRect.width()));
}

void TkxCustomDataSheet::DrawValue(QPainter& p, int gridRow, const QRect& r)
{
    TkxDataSheetNode* node = VisibleNode(gridRow);
    QColor background = m_color;
    QColor text = palette().color(QPalette::Text);
    // When the palette's text colour is already this grey, a lighter one is used, so a disabled
    // row still stands out.
    if (!node->Enabled) text = text == QColor(128, 128, 128) ? QColor(192, 192, 192) : QColor(128, 128, 128);
    if (gridRow == m_row && m_focused) {
        background = palette().color(QPalette::WindowText);
        text = palette().color(QPalette::Base);
    }
    p.fillRect(r, background);
    p.setFont(font());
    p.setPen(text);
    const QRect textRect = r.adjusted(2, 1, -2, 0);
    p.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
               p.fontMetrics().elidedText(node->GetDisplayText(), Qt::ElideRight, textRect.width()));
}

void TkxCustomDataSheet::paintEvent(QPaintEvent*)
{
    QPainter p(viewport());
    const QRect all = viewport()->rect();
    p.fillRect(all, m_color);
    const int rows = RowCount();
    const int pitch = m_rowHeight + ((m_displayOptions & 4) ? 1 : 0);
    int bottom = 0;
    if (rows == 0) {
        p.fillRect(QRect(0, 0, m_captionWidth, all.height()), m_fixedColor);
    } else {
        const int first = verticalScrollBar()->value();
        for (int r = first; r < rows; ++r) {
            const QRect caption = CaptionRect(r);
            // Rows follow one another downwards, so the first one below the viewport ends the
            // work.
            if (caption.top() > all.bottom()) break;
            DrawCaption(p, r, caption);
            DrawValue(p, r, ValueRect(r));
            if (m_displayOptions & 4) {
                p.setPen(palette().color(QPalette::Mid));
                p.drawLine(0, caption.top() + m_rowHeight, all.right(), caption.top() + m_rowHeight);
            }
            bottom = caption.top() + pitch;
        }
        // The caption column below the last row.
        if (bottom < all.height()) p.fillRect(QRect(0, bottom, m_captionWidth, all.height() - bottom), m_fixedColor);
    }
    if (m_displayOptions & 1) {
        p.setPen(m_dividerColor);
        // The rows drew their own part of this line in DrawCaption; this continues it from the
        // last row down.
        p.drawLine(m_captionWidth - 1, bottom, m_captionWidth - 1, all.bottom());
        p.setPen(palette().color(QPalette::Mid));
        p.drawLine(m_captionWidth, 0, m_captionWidth, all.bottom());
    }
}

// ===========================================================================
// TkxCustomDataSheet: keys, mouse and focus

bool TkxCustomDataSheet::focusNextPrevChild(bool next)
{
    // Tab moves between the rows (the grid's tabs); at either end the focus leaves.
    const int rows = RowCount();
    if (rows > 0 && (m_focused || hasFocus())) {
        // Tab steps to the neighbouring row whatever its kind, whereas Enter in KeyDown passes
        // over groups and read-only rows.
        const int target = m_row + (next ? 1 : -1);
        if (target >= 0 && target < rows) {
            SetCurrentRow(target);
            return true;
        }
    }
    return QAbstractScrollArea::focusNextPrevChild(next);
}

bool TkxCustomDataSheet::event(QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Tab and Shift+Tab are rows of the grid, not the window's chain.
        if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) &&
            !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            const bool next = key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier);
            // QWidget's own event would use Tab to move the focus before keyPressEvent saw it, so
            // it is caught here. The text is posted first, also when the focus is about to leave
            // the sheet.
            PostEditValue();
            if (focusNextPrevChild(next)) {
                event->accept();
                return true;
            }
        }
    }
    return QAbstractScrollArea::event(event);
}

// Handles a key in two stages, the moves between rows and then what depends on the current node.
// It returns whether the key was used; keyPressEvent tries the rest as characters.
bool TkxCustomDataSheet::KeyDown(QKeyEvent* event)
{
    const int key = event->key();
    const Qt::KeyboardModifiers mods = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    const bool ctrl = mods & Qt::ControlModifier;
    const int rows = RowCount();
    if (key == Qt::Key_Down && (mods & Qt::AltModifier)) return true; // consumed before the grid
    // Enter stores the typed text before it moves on. A refused text throws, and the row does not
    // change.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && m_editModified) PostEditValue();
    // The grid's own keys.
    if (rows > 0) {
        const int pitch = m_rowHeight + ((m_displayOptions & 4) ? 1 : 0);
        const int page = std::max(1, viewport()->height() / pitch);
        switch (key) {
        case Qt::Key_Up:
            // With Ctrl the key is left to the second stage.
            if (!ctrl) {
                SetCurrentRow(std::max(0, m_row - 1));
                return true;
            }
            break;
        case Qt::Key_Down:
            if (!ctrl) {
                SetCurrentRow(std::min(rows - 1, m_row + 1));
                return true;
            }
            break;
        case Qt::Key_PageUp: SetCurrentRow(std::max(0, m_row - page)); return true;
        case Qt::Key_PageDown: SetCurrentRow(std::min(rows - 1, m_row + page)); return true;
        case Qt::Key_Home:
            if (ctrl) {
                SetCurrentRow(0);
                return true;
            }
            break;
        case Qt::Key_End:
            if (ctrl) {
                SetCurrentRow(rows - 1);
                return true;
            }
            break;
        default: break;
        }
    }
    if (rows == 0) return false;
    TkxDataSheetNode* node = CurrentNode();
    const bool editorMode = EditorVisible();
    bool consumed = false;
    bool stop = false; // "nothing more"
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Ctrl+Enter clicks the button of a row of style 1, and plain Enter goes on to the cases
        // below.
        if (ctrl && node && node->EditStyle == 1) {
            consumed = true;
            if (editorMode) node->DoButtonClick();
        } else if (node && node->Kind() == ntGroup) {
            ToggleExpanded(node);
            consumed = true;
        } else if (node && mods == Qt::NoModifier) {
            // As in a record window, Enter moves to the next field: the next
            // row that takes a value, and from the last one the next control
            // of the window (a dialog's default button takes Enter only once
            // the user is on it).
            int next = m_row + 1;
            while (next < rows && (VisibleNode(next)->Kind() == ntGroup || VisibleNode(next)->ReadOnly())) ++next;
            if (next < rows) SetCurrentRow(next);
            else focusNextPrevChild(true);
            consumed = true;
        }
        break;
    case Qt::Key_Escape:
        // The first Escape discards the typed text and loads the stored value again. With nothing
        // typed, the key goes on to the dialog.
        if (m_editModified) {
            m_editModified = false;
            RefreshEditor();
            consumed = true;
        } else {
            m_editRow = -1;
            SendDialogKey(this, Qt::Key_Escape);
            consumed = true;
        }
        break;
    case Qt::Key_End:
        if (editorMode) {
            m_editor->SetCaret(1024);
            consumed = true;
        }
        break;
    case Qt::Key_Home:
        if (editorMode) {
            m_editor->SetCaret(0);
            consumed = true;
        }
        break;
    case Qt::Key_Left:
        // Left closes an open row that has children; on other rows it brings the user into the
        // editor.
        if (node && node->HasChildren() && node->Expanded()) {
            node->Collapse();
            stop = true;
        } else {
            ShowEditor();
        }
        consumed = true;
        break;
    case Qt::Key_Right:
        if (node && node->HasChildren()) {
            // On an open row Right enters the branch: the first child is the line right after its
            // parent.
            if (node->Expanded()) SetCurrentRow(m_row + 1);
            else node->Expand();
            stop = true;
        } else {
            ShowEditor();
        }
        consumed = true;
        break;
    case Qt::Key_Down:
        if (ctrl && node) {
            const TkxDataSheetNode* parent = node->Parent();
            // Ctrl+Down goes to the next sibling and jumps over the lines below the current row,
            // with a beep at the last one. A current node hangs below the root, so it has a
            // parent.
            const int pos = static_cast<int>(parent->m_children.indexOf(node));
            if (pos + 1 < parent->m_children.size()) Select(parent->m_children[pos + 1]);
            else QApplication::beep();
            stop = true;
            consumed = true;
        }
        break;
    case Qt::Key_Menu:
        if (node && node->PopupMenu()) {
            const QRect cell = CaptionRect(m_row);
            node->PopupMenu()->popup(viewport()->mapToGlobal(cell.bottomLeft()));
            stop = true;
            consumed = true;
        }
        break;
    case Qt::Key_Asterisk:
        if (ctrl && (event->modifiers() & Qt::KeypadModifier)) {
            FullExpand();
            stop = true;
            consumed = true;
        }
        break;
    default: break;
    }
    // Keys that have settled the selection themselves set stop and skip this.
    if (!stop) SyncCurrent();
    return consumed;
}

void TkxCustomDataSheet::keyPressEvent(QKeyEvent* event)
{
    if (KeyDown(event)) {
        event->accept();
        return;
    }
    // Characters typed on the sheet itself.
    TkxDataSheetNode* node = CurrentNode();
    const QString text = event->text();
    if (node && text.size() == 1 && !(event->modifiers() & Qt::ControlModifier)) {
        if (text == u"*") {
            // The star closes an open row, but on a closed one it opens the levels below it as
            // well. Plus and minus act on the row alone.
            if (node->Expanded()) node->Collapse();
            else node->FullExpand();
            event->accept();
            return;
        }
        if (text == u"+") {
            node->Expand();
            event->accept();
            return;
        }
        if (text == u"-") {
            node->Collapse();
            event->accept();
            return;
        }
    }
    event->ignore();
}

void TkxCustomDataSheet::ToggleAt(TkxDataSheetNode* node)
{
    if (node && node->HasChildren()) ToggleExpanded(node);
}

void TkxCustomDataSheet::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    // Viewport events arrive here in viewport coordinates.
    const QPoint pos = event->position().toPoint();
    // The last 5 pixels of the caption column start a drag: with a width of 100, x from 95 to 99.
    if (pos.x() < m_captionWidth && pos.x() >= m_captionWidth - 5 && pos.x() <= m_captionWidth) {
        m_dragging = true;
        return;
    }
    const int pitch = m_rowHeight + ((m_displayOptions & 4) ? 1 : 0);
    // With a step of 20 and the bar at 3, y = 45 lies in row 3 + 2 = 5.
    const int row = verticalScrollBar()->value() + pos.y() / pitch;
    if (row < 0 || row >= RowCount()) return;
    SetCurrentRow(row);
    if (!hasFocus() && !m_focused) setFocus(Qt::MouseFocusReason);
    TkxDataSheetNode* node = CurrentNode();
    if (pos.x() < m_captionWidth) {
        if (node && node->HasChildren()) {
            // Matches the place of the box that DrawCaption paints when bit 64 is set. With
            // 19-pixel rows, level 2 starts at 2 * 19 - 19 + 3 = 22, and a click counts from there
            // to 35.
            const int x0 = node->Level() * m_rowHeight - m_rowHeight + 3;
            if (pos.x() >= x0 && pos.x() <= x0 + m_plus.width() + 4) ToggleAt(node);
        }
    } else if (EditorVisible()) {
        m_editor->SelectAll();
    }
}

void TkxCustomDataSheet::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    if (m_dragging) {
        // The column follows the mouse and stops where SetCaptionWidth begins to ignore the width.
        SetCaptionWidth(pos.x());
        return;
    }
    m_overDivider = pos.x() < m_captionWidth && pos.x() >= m_captionWidth - 5;
    viewport()->setCursor(m_overDivider ? Qt::SplitHCursor : Qt::ArrowCursor);
    QAbstractScrollArea::mouseMoveEvent(event);
}

void TkxCustomDataSheet::mouseReleaseEvent(QMouseEvent* event)
{
    m_dragging = false;
    QAbstractScrollArea::mouseReleaseEvent(event);
}

void TkxCustomDataSheet::mouseDoubleClickEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    // A double click on the caption opens or closes the row; on the value side the base class gets
    // it.
    if (event->button() == Qt::LeftButton && pos.x() < m_captionWidth) {
        const int pitch = m_rowHeight + ((m_displayOptions & 4) ? 1 : 0);
        const int row = verticalScrollBar()->value() + pos.y() / pitch;
        if (row >= 0 && row < RowCount()) {
            SetCurrentRow(row);
            ToggleExpanded(CurrentNode());
        }
        return;
    }
    QAbstractScrollArea::mouseDoubleClickEvent(event);
}

void TkxCustomDataSheet::focusInEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusInEvent(event);
    m_focused = true;
    RepaintRow(m_row);
    // With m_focused set, this passes the focus on to the editor.
    if (RowCount() > 0) RefreshEditor();
}

void TkxCustomDataSheet::focusOutEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusOutEvent(event);
    QWidget* to = QApplication::focusWidget();
    // Moving into the sheet's own editor is not leaving, so the row keeps its highlight.
    if (to && (to == m_editor || m_editor->isAncestorOf(to))) return;
    // Switching to another window or opening a popup keeps the state, since the focus is expected
    // to come back.
    if (event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason)
        m_focused = EditorVisible() && m_editor->Editor()->hasFocus();
    RepaintRow(m_row);
}

// Follows the focus of the inner edit widget, which holds it most of the time in place of the
// sheet.
bool TkxCustomDataSheet::eventFilter(QObject* watched, QEvent* event)
{
    if (m_editor && watched == m_editor->Editor()) {
        if (event->type() == QEvent::FocusIn) {
            if (!m_focused) {
                m_focused = true;
                RepaintRow(m_row);
            }
            m_editor->SetEditorFocusColor();
        } else if (event->type() == QEvent::FocusOut) {
            auto* fe = static_cast<QFocusEvent*>(event);
            // Inside: the sheet, its editor, or a list the editor opened (a
            // child object shown as a window of its own).
            bool inside = false;
            // Goes up the parent chain of the widget that now has the focus. QObject parents are
            // used because a popup list is a window of its own but still a child object.
            for (QObject* o = QApplication::focusWidget(); o && !inside; o = o->parent()) inside = o == this;
            if (!inside && fe->reason() != Qt::ActiveWindowFocusReason && fe->reason() != Qt::PopupFocusReason) {
                // Leaving the control: the editor's colour back and pending text posted.
                m_focused = false;
                m_editor->RestoreEditorColor();
                RepaintRow(m_row);
                try {
                    PostEditValue();
                } catch (...) {
                    // The text was refused, so the sheet counts as focused again and the editor
                    // gets the focus back. That is queued because Qt is still in the middle of the
                    // focus change, and the QPointer covers an editor deleted before the call
                    // runs.
                    m_focused = true;
                    QPointer<QWidget> editor = m_editor->Editor();
                    QMetaObject::invokeMethod(
                        this, [editor] { if (editor) editor->setFocus(Qt::OtherFocusReason); }, Qt::QueuedConnection);
                    throw;
                }
            }
        }
    }
    return QAbstractScrollArea::eventFilter(watched, event);
}

// ===========================================================================
// The rows in stored designs

namespace {

// The order must follow the values of TkxNodeKind: ReadRows uses the kind as an index here, and
// WriteRows turns the index back into a kind.
const QStringList kKindNames{"ntString", "ntList",    "ntInteger", "ntFloat", "ntCurrency",
                             "ntBoolean", "ntDate", "ntGroup",   "ntText"};

std::optional<TkxTextValue> ReadRows(const QObject* component)
{
    const auto* sheet = qobject_cast<const TkxCustomDataSheet*>(component);
    // A sheet without rows gives nullopt, not an empty collection.
    if (!sheet || !sheet->Root() || !sheet->Root()->HasChildren()) return std::nullopt;
    TkxTextValue rows;
    rows.kind = TkxTextValue::Kind::Collection;
    // Writes the tree as a flat list with the level of each row. Parents come before their
    // children, which WriteRows needs to rebuild the tree.
    std::function<void(const TkxDataSheetNode*)> walk = [&](const TkxDataSheetNode* parent) {
        for (int i = 0; i < parent->ChildCount(); ++i) {
            const TkxDataSheetNode* n = parent->Child(i);
            TkxTextItem item;
            auto add = [&item](const QString& name, TkxTextValue value) {
                item.properties.push_back({name, std::move(value)});
            };
            if (!n->Name().isEmpty()) add(QStringLiteral("Name"), TkxTextValue::String(n->Name()));
            add(QStringLiteral("Caption"), TkxTextValue::String(n->Caption()));
            add(QStringLiteral("Kind"), TkxTextValue::Identifier(kKindNames.value(n->Kind())));
            add(QStringLiteral("Level"), TkxTextValue::Integer(n->Level()));
            // The style that InsertNode gives the kind; it is written only when the row has
            // another one.
            const uint8_t style = n->Kind() == ntList || n->Kind() == ntBoolean ? 2 : n->Kind() == ntText ? 1 : 0;
            if (n->EditStyle != style) add(QStringLiteral("EditStyle"), TkxTextValue::Integer(n->EditStyle));
            // The two items of a boolean row are made by InsertNode and need no storing.
            if (n->Kind() != ntBoolean && !n->Items().isEmpty()) {
                TkxTextValue items;
                items.kind = TkxTextValue::Kind::List;
                for (const QString& text : n->Items()) items.list.push_back(TkxTextValue::String(text));
                add(QStringLiteral("Items"), std::move(items));
            }
            if (!n->DisplayFormat.isEmpty()) add(QStringLiteral("DisplayFormat"), TkxTextValue::String(n->DisplayFormat));
            if (!n->EditMask.isEmpty()) add(QStringLiteral("EditMask"), TkxTextValue::String(n->EditMask));
            if (!n->Enabled) add(QStringLiteral("Enabled"), TkxTextValue::Boolean(false));
            // A bound row takes its read-only state from the field, so it is not a setting of the
            // row.
            if (!n->Bound() && n->ReadOnly()) add(QStringLiteral("ReadOnly"), TkxTextValue::Boolean(true));
            rows.items.push_back(std::move(item));
            walk(n);
        }
    };
    walk(sheet->Root());
    return rows;
}

// Replaces the sheet's rows by the stored ones. A row that is not valid throws and ends the
// loading, and the rows added before it stay.
void WriteRows(QObject* component, const TkxTextValue& value)
{
    auto* sheet = qobject_cast<TkxCustomDataSheet*>(component);
    if (!sheet || value.kind != TkxTextValue::Kind::Collection) return;
    sheet->Clear();
    sheet->BeginUpdate();
    try {
        // The null entry stands for the root, which InsertNode uses when it gets no parent.
        QList<TkxDataSheetNode*> parents{nullptr}; // the last row of each level
        for (const TkxTextItem& item : value.items) {
            QString name, caption;
            int kind = ntString, level = 1;
            const TkxTextValue* style = nullptr;
            const TkxTextValue* items = nullptr;
            QString displayFormat, editMask;
            bool enabled = true, readOnly = false;
            for (const TkxTextProperty& p : item.properties) {
                if (p.name == u"Name") name = p.value.text;
                else if (p.name == u"Caption") caption = p.value.text;
                else if (p.name == u"Kind")
                    kind = p.value.kind == TkxTextValue::Kind::Identifier
                               ? static_cast<int>(kKindNames.indexOf(p.value.text))
                               : static_cast<int>(p.value.integer);
                else if (p.name == u"Level") level = static_cast<int>(p.value.integer);
                else if (p.name == u"EditStyle") style = &p.value;
                else if (p.name == u"Items") items = &p.value;
                else if (p.name == u"DisplayFormat") displayFormat = p.value.text;
                else if (p.name == u"EditMask") editMask = p.value.text;
                else if (p.name == u"Enabled") enabled = p.value.ToBoolean().value_or(true);
                else if (p.name == u"ReadOnly") readOnly = p.value.ToBoolean().value_or(false);
            }
            // An unknown kind name gives index -1 and is refused here. A row may be at most one
            // level deeper than the row before it, because its parent must already be in the list.
            if (kind < ntString || kind > ntText || level < 1 || level > parents.size())
                throw EkxException(QStringLiteral("Fila de hoja de datos no válida: ") + name);
            TkxDataSheetNode* node =
                sheet->AddChild(parents.value(level - 1), caption, static_cast<TkxNodeKind>(kind), name);
            if (!node) throw EkxException(QStringLiteral("Fila de hoja de datos no válida: ") + name);
            if (style) node->EditStyle = static_cast<uint8_t>(style->integer);
            if (items) {
                // A boolean row arrives with its own items, so they are cleared before the stored
                // ones go in.
                node->Items().clear();
                for (const TkxTextValue& text : items->list) node->Items() << text.text;
            }
            node->DisplayFormat = displayFormat;
            node->EditMask = editMask;
            node->Enabled = enabled;
            node->SetReadOnly(readOnly);
            // Forgets rows at this level and deeper, then adds this one. For levels 1, 2, 2, 1 the
            // second row of level 2 replaces the first, and the last row leaves just the null
            // entry and itself.
            parents.resize(level);
            parents << node;
        }
    } catch (...) {
        // Without this the sheet would stay in its update and not paint again.
        sheet->EndUpdate();
        throw;
    }
    sheet->EndUpdate(); // binds the rows
    // Comes after EndUpdate, because inside an update RefreshEditor would hide the editor and not
    // load it.
    sheet->Loaded();
}

} // namespace

void RegisterDataSheetRows()
{
    // The two functions above are reached only through this entry, so it has to be registered
    // before sheets are stored or loaded.
    RegisterComponentProperty(TkxCustomDataSheet::staticMetaObject,
                              {QStringLiteral("Rows"), ReadRows, WriteRows, /*AfterLoading=*/true});
}
