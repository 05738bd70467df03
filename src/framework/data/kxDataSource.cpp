/*
 * Passes what a dataset reports on to the links attached to a source. The source registers one
 * listener on its dataset and hands the events to its links in the order they were attached; each
 * link keeps whether it is active and editing, and turns events into its virtual notifications.
 * Requests go the other way: a link's Edit asks the source, which asks the dataset. Loops over the
 * links run on a copy of the list, since a handler may attach or detach links.
 */
#include "framework/data/kxDataSource.h"

namespace {

bool IsEditState(TDataSetState state)
{
    return state == TDataSetState::Edit || state == TDataSetState::Insert;
}

} // namespace

// ----------------------------------------------------------------- TDataSource

TDataSource::TDataSource(QObject* owner) : QObject(owner) {}

TDataSource::~TDataSource()
{
    StopListening();
    // Controls lose their source (the class library's free notification).
    const QList<TDataLink*> links = m_links;
    for (TDataLink* link : links) link->SetDataSource(nullptr);
}

void TDataSource::SetDataSet(TDataSet* dataSet)
{
    if (m_dataSet == dataSet) return;
    // Must come before m_dataSet changes, because the listener is removed from the dataset it was
    // added to.
    StopListening();
    m_dataSet = dataSet;
    Listen();
    const QList<TDataLink*> links = m_links;
    for (TDataLink* link : links) link->UpdateState();
}

void TDataSource::SetEnabled(bool enabled)
{
    if (m_enabled == enabled) return;
    m_enabled = enabled;
    const QList<TDataLink*> links = m_links;
    for (TDataLink* link : links) link->UpdateState();
}

TDataSetState TDataSource::State() const
{
    if (!m_dataSet || !m_enabled) return TDataSetState::Inactive;
    return m_dataSet->State();
}

void TDataSource::Edit()
{
    // State() gives Browse only when a dataset is set and the source is enabled, so m_dataSet
    // needs no test of its own.
    if (AutoEdit && State() == TDataSetState::Browse) m_dataSet->Edit();
}

void TDataSource::AttachLink(TDataLink* link)
{
    if (!m_links.contains(link)) m_links.append(link);
}

void TDataSource::DetachLink(TDataLink* link)
{
    m_links.removeOne(link);
}

void TDataSource::Listen()
{
    if (!m_dataSet) return;
    m_listener = m_dataSet->AddListener([this](TDataChange change, TField* field) { DataEvent(change, field); });
    // QObject's destructor sends this signal, when the TDataSet part is already gone; the listener
    // number is therefore dropped without calling RemoveListener.
    m_destroyed = connect(m_dataSet, &QObject::destroyed, this, [this] {
        m_listener = 0;
        m_dataSet = nullptr;
        const QList<TDataLink*> links = m_links;
        for (TDataLink* link : links) link->UpdateState();
    });
}

void TDataSource::StopListening()
{
    disconnect(m_destroyed);
    if (m_dataSet && m_listener) m_dataSet->RemoveListener(m_listener);
    m_listener = 0;
}

void TDataSource::DataEvent(TDataChange change, TField* field)
{
    if (!m_enabled) return;
    // A link may detach itself (or another) while it handles the event.
    const QList<TDataLink*> links = m_links;
    for (TDataLink* link : links) {
        // A link detached by an earlier handler may already be freed; only its pointer is
        // compared, so it is skipped untouched.
        if (!m_links.contains(link)) continue;
        if (link->DataEvent(change, field) && change == TDataChange::FocusControl) return;
    }
}

// ----------------------------------------------------------------- TDataLink

TDataLink::TDataLink() = default;

TDataLink::~TDataLink()
{
    // Detaches without UpdateState: the subclass is already destroyed, so its overrides could no
    // longer be reached.
    if (m_source) m_source->DetachLink(this);
}

void TDataLink::SetDataSource(TDataSource* source)
{
    if (m_source == source) return;
    if (m_source) m_source->DetachLink(this);
    m_source = source;
    if (m_source) m_source->AttachLink(this);
    UpdateState();
}

TDataSet* TDataLink::DataSet() const
{
    return m_source ? m_source->DataSet() : nullptr;
}

void TDataLink::SetReadOnly(bool value)
{
    if (m_readOnly == value) return;
    m_readOnly = value;
    UpdateState();
}

bool TDataLink::Edit()
{
    if (!m_readOnly && m_source) m_source->Edit();
    // The flag is set by UpdateState, so a switch to edit mode counts only once its event has
    // reached this link.
    return m_editing;
}

void TDataLink::UpdateRecord()
{
    if (m_updating) return;
    m_updating = true;
    try {
        UpdateData();
    } catch (...) {
        // Left set, the flag would make every later call return without writing.
        m_updating = false;
        throw;
    }
    m_updating = false;
}

void TDataLink::UpdateState()
{
    const TDataSetState state = m_source ? m_source->State() : TDataSetState::Inactive;
    const bool active = state != TDataSetState::Inactive;
    if (active != m_active) {
        // Stored before the notification, so that a handler asking Active() gets the new value.
        // Going from Browse to Insert leaves active true and turns editing true, so only
        // EditingChanged is called.
        m_active = active;
        ActiveChanged();
    }
    const bool editing = active && IsEditState(state) && !m_readOnly;
    if (editing != m_editing) {
        m_editing = editing;
        EditingChanged();
    }
}

bool TDataLink::DataEvent(TDataChange change, TField* field)
{
    switch (change) {
    case TDataChange::Opened:
        UpdateState();
        if (m_active) LayoutChanged();
        break;
    case TDataChange::Closed: UpdateState(); break;
    case TDataChange::StateChanged:
        UpdateState();
        // A new record shows empty (the class library's data set change on insert).
        if (m_active && m_source->State() == TDataSetState::Insert) DataSetChanged();
        break;
    case TDataChange::Scrolled:
        if (m_active) DataSetScrolled();
        break;
    case TDataChange::FieldChanged:
        if (m_active) RecordChanged(field);
        break;
    case TDataChange::RecordChanged:
        if (m_active) RecordChanged(nullptr);
        break;
    case TDataChange::DataSetChanged:
        if (m_active) DataSetChanged();
        break;
    case TDataChange::UpdateRecord:
        if (m_active) UpdateRecord();
        break;
    case TDataChange::FocusControl: return m_active && FocusControl(field);
    // Passed on even when the link is inactive, unlike the record notifications.
    case TDataChange::ControlsDisabled: ControlsDisabledChanged(true); break;
    case TDataChange::ControlsEnabled:
        // Opening or closing while disabled went unheard.
        UpdateState();
        ControlsDisabledChanged(false);
        break;
    }
    return false;
}
