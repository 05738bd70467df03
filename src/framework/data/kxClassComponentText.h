// The textual component form in which window and report designs are stored.
//
// A component is a block:
//
//     object Name: TClassName
//       Property = value
//       object ChildName: TChildClass
//         ...
//       end
//     end
//
// Children are indented two blanks deeper than their parent; every line ends
// with CR LF. Values are integers (-21), floats (1.5), texts ('It''s'#13#10
// 'more' with a doubled quote inside quotes and #n for a character code;
// long texts continue on the next line after " +"), identifiers (alClient,
// True, a component's name), sets ([akTop, akRight]), lists of values
// ('a' 'b' inside parentheses), binary data ({0A1B}) and collections
// (<item Name = 'x' end>).
//
// Components are QObjects. A class that designs may hold is registered with a
// factory under its class name (without namespace). Its stored properties are
// the readable, writable, stored Q_PROPERTYs declared by the program's own
// classes (not by Qt's), plus the properties registered for it or for a base
// class with a reader and a writer (geometry of widgets, fonts, money, ...).
// A property is written only when its value differs from the one of a new
// instance of the class. Children written are the QObject children whose
// exact class is registered, or the list that a registered children function
// gives. Properties that name another component are resolved by name after
// the whole text has been read.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class QObject;
struct QMetaObject;

struct TkxTextItem;

// A property value as the text holds it.
struct TkxTextValue {
    enum class Kind : uint8_t { Integer, Float, String, Identifier, Set, Binary, List, Collection };

    Kind kind = Kind::Identifier;
    int64_t integer = 0;
    double number = 0;
    QString text;                   // String, Identifier
    QStringList names;              // Set
    QByteArray bytes;               // Binary
    std::vector<TkxTextValue> list; // List
    std::vector<TkxTextItem> items; // Collection

    static TkxTextValue Integer(int64_t value);
    static TkxTextValue Float(double value);
    static TkxTextValue String(const QString& value);
    static TkxTextValue Identifier(const QString& value);
    static TkxTextValue Boolean(bool value);
    static TkxTextValue Set(const QStringList& value);
    static TkxTextValue Binary(const QByteArray& value);

    // Integer or Float as a number; anything else gives nullopt.
    std::optional<double> ToNumber() const;
    // True or False (any case); anything else gives nullopt.
    std::optional<bool> ToBoolean() const;

    bool operator==(const TkxTextValue& other) const;
};

struct TkxTextProperty {
    QString name;
    TkxTextValue value;
    bool operator==(const TkxTextProperty&) const = default;
};

// One item of a collection value.
struct TkxTextItem {
    std::vector<TkxTextProperty> properties;
    bool operator==(const TkxTextItem&) const = default;
};

// Creates a component of a registered class as a child of parent (which may
// be nullptr: a stand-alone instance).
using TkxComponentFactory = std::function<QObject*(QObject* parent)>;
// The children of a component that the text holds.
using TkxComponentChildren = std::function<QList<QObject*>(const QObject* component)>;

// A property stored through functions instead of a Q_PROPERTY. Read gives
// nullopt when there is nothing to store. With AfterLoading the value is
// written once the whole text has been read (a property that names another
// component).
struct TkxPropertyAccess {
    QString Name;
    std::function<std::optional<TkxTextValue>(const QObject* component)> Read;
    std::function<void(QObject* component, const TkxTextValue& value)> Write;
    bool AfterLoading = false;
};

// Registers a class that texts may create. A class name is taken once: the
// same class again does nothing, another class of that name raises
// (RaiseNameTaken).
void RegisterComponentClass(const QMetaObject& meta, TkxComponentFactory factory);
// Registers the children function of a class and its descendants.
void RegisterComponentChildren(const QMetaObject& meta, TkxComponentChildren children);
// Registers a property for a class and its descendants; it takes the place
// of a Q_PROPERTY of the same name.
void RegisterComponentProperty(const QMetaObject& meta, TkxPropertyAccess access);
// The class name that the text writes for a component's class.
QString ComponentClassName(const QMetaObject& meta);

// The class registered under a class name (case ignored), or nullptr.
const QMetaObject* RegisteredComponentClass(const QString& className);
// A new component of a registered class, or nullptr for an unknown class.
QObject* CreateComponent(const QString& className, QObject* parent);
// A reference that named no component of the text when it was read keeps
// that name (and is written with it); this sets every such reference of
// the roots and their descendants whose component now exists among them.
void ResolveComponentReferences(const QList<QObject*>& roots);

// The component and its children as text.
QString ComponentToText(const QObject* component);
// Reads the text into instance (its name, properties and children), or into
// a new component of the text's class when instance is nullptr; returns the
// component read. A text that cannot be read raises EkxException; a new
// component is then freed, as are the children created while reading.
QObject* TextToComponent(const QString& text, QObject* instance = nullptr);

// ---------------------------------------------------------------------------
// Values that window and report designs share.

// Raises EkxException "valor no válido" (a property reader's refusal).
[[noreturn]] void InvalidDesignValue();
// The text, integer or Boolean a value holds; another kind raises.
QString DesignText(const TkxTextValue& value);
int64_t DesignInteger(const TkxTextValue& value);
bool DesignBoolean(const TkxTextValue& value);

// A colour (0xRRGGBB) as designs write it: the name of a basic colour of the
// class library (clNavy) or its number $00BBGGRR, written in decimal.
TkxTextValue DesignColorValue(uint32_t rgb);
// The colour (0xRRGGBB) of a basic colour name or a number; anything else
// raises EkxException "valor no válido".
uint32_t DesignColorOf(const TkxTextValue& value);
// Font heights are pixels at 96 dots per inch, negative: a size in points.
int DesignFontHeight(int points);
int DesignFontPoints(int64_t height);

struct TkxDesignFontStyle {
    bool Bold = false, Italic = false, Underline = false, StrikeOut = false;
    bool operator==(const TkxDesignFontStyle&) const = default;
};
// [fsBold, fsItalic, fsUnderline, fsStrikeOut], in that order.
TkxTextValue DesignFontStyleValue(const TkxDesignFontStyle& style);
// Raises EkxException "valor no válido" for anything but a set of those names.
TkxDesignFontStyle DesignFontStyleOf(const TkxTextValue& value);
