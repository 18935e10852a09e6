// The link between a dataset and the controls and grids bound to it: Qt signals for what changed,
// and the request that makes controls write their pending text before a post.
#pragma once

#include "TDataSet.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <vector>

class TDataSource : public QObject {
    Q_OBJECT
public:
    explicit TDataSource(QObject* owner = nullptr, const QString& name = {});
    ~TDataSource() override;

    TDataSet* DataSet() const { return m_dataSet; }
    void SetDataSet(TDataSet* dataSet);
    // A disabled data source tells its controls nothing (they show nothing as if closed).
    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool enabled);
    TDataSetState State() const; // dsInactive without an open dataset or when disabled

    // Controls register how they write their pending text into their field; the dataset calls
    // these before a post. They are plain calls, not signals, so a refusal (an exception) reaches
    // the post and stops it. Removed when the receiver is destroyed.
    void AddUpdateDataHandler(QObject* receiver, std::function<void()> handler);
    void RemoveUpdateDataHandlers(QObject* receiver);
    void UpdateData();

signals:
    // The dataset's own signals, relayed while the data source is enabled (see TDataSet).
    void ActiveChanged(bool active);
    void StateChanged(TDataSetState state);
    void RecordChanged();
    void FieldChanged(TField* field);
    void DataSetChanged();
    void RowAboutToBeInserted(int row);
    void RowInserted(int row);
    void RowAboutToBeRemoved(int row);
    void RowRemoved(int row);

private:
    void Relay(TDataSet* dataSet);
    void DataSetDestroyed();
    struct Handler {
        QPointer<QObject> receiver;
        std::function<void()> run;
    };
    TDataSet* m_dataSet = nullptr;
    QList<QMetaObject::Connection> m_relays;
    bool m_enabled = true;
    std::vector<Handler> m_handlers;
};
