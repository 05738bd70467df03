/*
 * Collects incidences in a list whose two counters change together with it in Add and Clear, and
 * shows it through one program-wide presenter.
 */
#include "framework/data/kxIncidences.h"

#include "framework/data/kxExceptions.h"

TkxIncidenceItem& TkxIncidenceCollection::GetItem(int index)
{
    // Checked before the cast, which would turn -1 into a huge position.
    if (index < 0 || index >= Count()) throw EkxException(QStringLiteral("List index out of bounds (%1)").arg(index));
    return m_items[static_cast<size_t>(index)];
}

const TkxIncidenceItem& TkxIncidenceCollection::GetItem(int index) const
{
    return const_cast<TkxIncidenceCollection*>(this)->GetItem(index);
}

void TkxIncidenceCollection::Clear()
{
    m_items.clear();
    m_errorCount = 0;
    m_warningCount = 0;
}

TkxIncidenceItem& TkxIncidenceCollection::Add(const QString& text, uint8_t kind)
{
    // Growing a deque at its end leaves references to earlier items valid.
    TkxIncidenceItem& item = m_items.emplace_back();
    item.Text = text;
    item.Kind = kind;
    if (kind == kxIncidenceError) ++m_errorCount;
    else if (kind == kxIncidenceWarning) ++m_warningCount;
    return item;
}

void TkxIncidenceCollection::Show() const
{
    // With no presenter installed the function object is empty and nothing happens.
    if (const TkxIncidencesPresenter& show = IncidencesPresenter()) show(*this, QString());
}

TkxIncidencesPresenter& IncidencesPresenter()
{
    // Callers assign through the returned reference to install the window.
    static TkxIncidencesPresenter presenter;
    return presenter;
}
