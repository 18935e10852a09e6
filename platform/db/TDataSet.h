// An in-memory dataset: the rows a query read, a cursor over them, the record states with their
// events, bookmarks, and cached updates applied through an update object.
#pragma once

#include "TDataSetCells.h"
#include "TField.h"
#include "TSqlConnection.h"
#include "TUpdateLog.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

class TDatabase;
class TDataSource;
class TUpdateSQL;

enum TDataSetState { dsInactive, dsBrowse, dsEdit, dsInsert };
enum TUpdateStatus { usUnmodified, usModified, usInserted, usDeleted };
enum TLocateOption { loCaseInsensitive = 1, loPartialKey = 2 };
using TLocateOptions = int;

using TDataSetNotifyEvent = std::function<void(TDataSet*)>;

// A remembered record. Within one opening it names the record itself; after the dataset was
// reopened it finds the record again by its key values (see TDataSet::KeyFields).
struct TBookmark {
    bool IsNull() const { return generation == 0; }
    quint64 generation = 0; // the opening it was taken in; 0 for no bookmark
    int row = -1;           // stored row within that opening
    QVariantList key;       // values of the key fields
};

class TDataSet : public QObject {
    Q_OBJECT
public:
    explicit TDataSet(QObject* owner = nullptr, const QString& name = {});
    ~TDataSet() override;

    // --- opening and state
    TDataSetState State() const { return m_state; }
    bool Active() const { return m_state != dsInactive; }
    void SetActive(bool active);
    void Open();
    void Close();
    // The database the dataset runs on while open (nullptr for a dataset without one).
    TDatabase* Database() const { return m_database; }

    // --- fields (the columns of the current result, in result order)
    const QList<TField*>& Fields() const { return m_fields; }
    int FieldCount() const { return int(m_fields.size()); }
    TField* Field(int index) const { return m_fields.at(index); }
    // Without regard to case; FieldByName throws EDatabaseError naming a missing field.
    TField* FieldByName(const QString& name) const;
    TField* FindField(const QString& name) const;
    // A field whose display settings are kept from now on, also across reopenings (as a field
    // defined at design time); it joins Fields() when the result has that column.
    TField* DefineField(const QString& name);

    // --- navigation
    void First();
    void Last();
    void Next();
    void Prior();
    int MoveBy(int distance); // returns the distance moved
    bool Eof() const { return m_eof; }
    bool Bof() const { return m_bof; }
    int RecNo() const; // 1-based; -1 when empty
    void SetRecNo(int recNo);
    int RecordCount() const; // rows, without a record being inserted
    bool IsEmpty() const { return m_rows.empty(); }
    // keyFields separated by ';'; keyValues one value, or a QVariantList with one per field.
    bool Locate(const QString& keyFields, const QVariant& keyValues, TLocateOptions options = 0);

    // --- bookmarks
    // Fields that identify a record across a reopening (';'-separated). When empty, the fields
    // named by the update object's :OLD_ parameters, else the first field.
    QString KeyFields;
    TBookmark GetBookmark() const;
    bool BookmarkValid(const TBookmark& bookmark) const;
    void GotoBookmark(const TBookmark& bookmark); // throws EDatabaseError when not valid
    void FreeBookmark(TBookmark& bookmark) { bookmark = {}; }

    // --- editing
    void Insert();
    void Append();
    void Edit();
    void Post();
    void Cancel();
    void Delete();
    // Asks the bound controls to write their pending text into the fields (edit or insert only).
    void UpdateRecord();
    // Posts a pending change (when a field was written) or cancels it.
    void CheckBrowseMode();
    bool Modified() const { return m_modified; }
    // Changes are kept in the cache (CachedUpdates), or written at each post and delete through
    // the update object; a dataset with neither is read-only.
    bool CanModify() const;

    // --- cached updates
    bool CachedUpdates = false;
    TUpdateSQL* UpdateObject = nullptr;
    bool UpdatesPending() const { return m_log.Pending(); }
    TUpdateStatus UpdateStatus() const; // of the current record
    // Runs the update object's statement for each cached change, in the order the changes were
    // made. On error nothing of the cache changes and the error propagates.
    void ApplyUpdates();
    // The cached changes become the rows as read.
    void CommitUpdates();
    // Every row back as it was read (or last committed): deleted rows return, inserted ones go.
    void CancelUpdates();
    // The current record takes the values of the fields of the same names in source's current
    // record, as rows read again from the server: no change is recorded. Only a browsed record
    // without cached changes is refreshed; otherwise nothing happens.
    void RefreshRecord(const TDataSet& source);

    // --- bound controls
    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const { return m_disableCount > 0; }
    const QList<TDataSource*>& DataSources() const { return m_dataSources; }
    // The data sources bound to the dataset; UpdateRecord asks each for its controls' text.
    void AddDataSource(TDataSource* source);
    void RemoveDataSource(TDataSource* source);

    // --- rows for a table model (0-based row numbers, in cursor order)
    int RowCount() const { return int(m_rows.size()); } // a record being inserted included
    int CurrentRow() const { return m_rows.empty() ? -1 : m_cursor; }
    QVariant ValueAt(int row, int column) const; // without moving the cursor
    void MoveToRow(int row);                     // scrolls as the navigation does

signals:
    // What bound controls and grids follow; TDataSource relays them. None is emitted while the
    // controls are disabled: enabling them again tells a whole change.
    void ActiveChanged(bool active);        // opened or closed
    void StateChanged(TDataSetState state); // browse, edit, insert...
    void RecordChanged();                   // the cursor moved, or the current record was posted or cancelled
    void FieldChanged(TField* field);       // a field of the current record was written
    void DataSetChanged();                  // rows read again or restored as a whole
    // One row (0-based, cursor order) comes in or goes, announced before and told after.
    void RowAboutToBeInserted(int row);
    void RowInserted(int row);
    void RowAboutToBeRemoved(int row);
    void RowRemoved(int row);

public:
    // --- events; an exception in a Before handler stops the operation with the state unchanged
    TDataSetNotifyEvent BeforeOpen, AfterOpen, BeforeClose, AfterClose;
    TDataSetNotifyEvent BeforeInsert, AfterInsert, OnNewRecord;
    TDataSetNotifyEvent BeforeEdit, AfterEdit, BeforePost, AfterPost;
    TDataSetNotifyEvent BeforeCancel, AfterCancel, BeforeDelete, AfterDelete;
    TDataSetNotifyEvent BeforeScroll, AfterScroll;

protected:
    // The result read on open: column names and types and every row's values, row after row.
    using TResult = TSqlResult;
    // Produces the rows; the database it ran on is returned (nullptr for none).
    virtual TDatabase* InternalOpen(TResult& result) = 0;
    virtual void InternalClose() {}

private:
    friend class TField;
    enum TDataEvent {
        deActiveChange,
        deStateChange,
        deRecordChange,
        deFieldChange,
        deDataSetChange,
        deRowInserting,
        deRowInserted,
        deRowRemoving,
        deRowRemoved
    };

    QVariant FieldValue(int column) const;
    void SetFieldValue(TField* field, const QVariant& value);
    QVariant OldFieldValue(int column) const;
    QVariant Cell(int storedRow, int column) const { return m_cells.Get(storedRow, column); }
    void CheckActive() const;
    void CheckEditing() const;
    void CheckCanModify() const;
    void BeginInsert(bool append);
    void Discard(); // leaves edit or insert without events
    void SetState(TDataSetState state);
    void MoveCursor(int position);
    void ApplyStatement(TUpdateKind kind, const std::vector<QVariant>& newValues,
                        const std::vector<QVariant>* oldValues);
    TDatabase& UpdateDatabase() const;
    std::vector<QVariant> StoredRow(int storedRow) const;
    QString Named(const QString& message) const;
    QStringList KeyFieldNames() const;
    QVariantList KeyOf(int storedRow) const;
    int PositionOfStoredRow(int storedRow) const;
    int PositionOfKey(const QVariantList& key) const;
    void DataEvent(TDataEvent event, TField* field = nullptr, int row = -1);
    void BindFields(const TResult& result);
    void ResetRows();
    void ClearFieldMarks();

    TDataSetState m_state = dsInactive;
    TDatabase* m_database = nullptr;
    QList<TField*> m_fields;                          // the result's columns
    std::vector<std::unique_ptr<TField>> m_allFields; // every field ever made, kept for pointers held outside
    QList<TDataSource*> m_dataSources;
    int m_disableCount = 0;
    bool m_pendingDataSetChange = false;

    size_t m_columns = 0;
    TDataSetCells m_cells;          // stored rows
    std::vector<int> m_rows;        // stored row of each visible position
    std::vector<QVariant> m_buffer; // the record being edited or inserted
    int m_cursor = 0;
    int m_insertReturn = 0; // the cursor before an insert, for its cancel
    bool m_eof = true;
    bool m_bof = true;
    bool m_modified = false;
    quint64 m_generation = 0;

    TUpdateLog m_log;
};
