/*
 * Stands between one dataset and its listeners, passing the dataset's signals on while enabled and
 * running the registered handlers when UpdateData is called. SetDataSet registers with the dataset
 * and connects the relays, whose connections are kept so that a later switch can cut them.
 */
#include "TDataSource.h"

TDataSource::TDataSource(QObject* owner, const QString& name) : QObject(owner) {
    setObjectName(name);
}

TDataSource::~TDataSource() {
    if (m_dataSet)
        m_dataSet->RemoveDataSource(this);
}

void TDataSource::SetDataSet(TDataSet* dataSet) {
    if (dataSet == m_dataSet)
        return;
    // The old relays are cut first; otherwise the former dataset's signals would keep reaching the
    // controls after the switch.
    for (const QMetaObject::Connection& c : std::as_const(m_relays))
        disconnect(c);
    m_relays.clear();
    if (m_dataSet)
        m_dataSet->RemoveDataSource(this);
    m_dataSet = dataSet;
    if (m_dataSet) {
        m_dataSet->AddDataSource(this);
        Relay(m_dataSet);
    }
    emit ActiveChanged(State() != dsInactive);
    emit DataSetChanged();
    emit StateChanged(State());
}

void TDataSource::SetEnabled(bool enabled) {
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    // Emitted directly, not through the relays, so switching off still reaches the controls:
    // State() already gives dsInactive here, though the dataset may be open.
    emit ActiveChanged(State() != dsInactive);
    emit DataSetChanged();
    emit StateChanged(State());
}

void TDataSource::Relay(TDataSet* dataSet) {
    // Each signal passes on only while enabled; a disabled source shows its controls nothing.
    const auto relay = [&](auto signal, auto own) {
        m_relays << connect(dataSet, signal, this, [this, own](auto... args) {
            if (m_enabled)
                emit(this->*own)(args...);
        });
    };
    relay(&TDataSet::ActiveChanged, &TDataSource::ActiveChanged);
    relay(&TDataSet::StateChanged, &TDataSource::StateChanged);
    relay(&TDataSet::RecordChanged, &TDataSource::RecordChanged);
    relay(&TDataSet::FieldChanged, &TDataSource::FieldChanged);
    relay(&TDataSet::DataSetChanged, &TDataSource::DataSetChanged);
    relay(&TDataSet::RowAboutToBeInserted, &TDataSource::RowAboutToBeInserted);
    relay(&TDataSet::RowInserted, &TDataSource::RowInserted);
    relay(&TDataSet::RowAboutToBeRemoved, &TDataSource::RowAboutToBeRemoved);
    relay(&TDataSet::RowRemoved, &TDataSource::RowRemoved);
    m_relays << connect(dataSet, &QObject::destroyed, this, &TDataSource::DataSetDestroyed);
}

void TDataSource::DataSetDestroyed() {
    // The connections end with the sender, so the list is just emptied. The pointer is cleared
    // before the signals so that listeners asking State() get dsInactive.
    m_relays.clear();
    m_dataSet = nullptr;
    emit ActiveChanged(false);
    emit DataSetChanged();
}

TDataSetState TDataSource::State() const {
    return m_dataSet && m_enabled ? m_dataSet->State() : dsInactive;
}

void TDataSource::AddUpdateDataHandler(QObject* receiver, std::function<void()> handler) {
    // A receiver may register several handlers; the check avoids a further destroyed connection
    // while it already has one.
    if (std::none_of(m_handlers.begin(), m_handlers.end(),
                     [&](const Handler& h) { return h.receiver == receiver; }))
        connect(receiver, &QObject::destroyed, this,
                [this, receiver] { RemoveUpdateDataHandlers(receiver); });
    m_handlers.push_back({receiver, std::move(handler)});
}

void TDataSource::RemoveUpdateDataHandlers(QObject* receiver) {
    m_handlers.erase(
        std::remove_if(m_handlers.begin(), m_handlers.end(),
                       [&](const Handler& h) { return h.receiver == receiver || h.receiver.isNull(); }),
        m_handlers.end());
}

void TDataSource::UpdateData() {
    // Runs over a copy, since a handler may add or remove handlers or destroy a receiver. An
    // exception leaves the loop, and the handlers after it do not run.
    const std::vector<Handler> handlers = m_handlers;
    for (const Handler& h : handlers)
        if (!h.receiver.isNull())
            h.run();
}
