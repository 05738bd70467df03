/*
 * Checks which notifications travel from a dataset through its data source to the links attached
 * to it, and in what order. The fixture opens a dataset with one posted record, attaches the
 * source and then a link that logs what it hears, and empties the log so that each test starts
 * without the noise of the wiring. The tests then act on the dataset, the source or the link and
 * compare the log or the link's state. Pending input flows the other way: a post asks the links to
 * write it into the field first.
 */
#include "framework/data/kxDataSource.h"

#include "framework/data/kxExceptions.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// A link that writes down every notification it hears.
class RecordingLink : public TDataLink {
public:
    QStringList heard;
    QString pending; // text a control would write on UpdateData
    TField* target = nullptr;
    bool takesFocus = false;

protected:
    // The log takes the state the link reports during the call, so the entry also proves that the
    // flag was updated before the notification.
    void ActiveChanged() override { heard << (Active() ? "active" : "inactive"); }
    void EditingChanged() override { heard << (Editing() ? "editing" : "browsing"); }
    // A null field stands for a change of the whole record and is logged without a name.
    void RecordChanged(TField* field) override { heard << (field ? "record:" + field->FieldName() : QString("record")); }
    void DataSetChanged() override { heard << "dataset"; }
    void DataSetScrolled() override { heard << "scrolled"; }
    void LayoutChanged() override { heard << "layout"; }
    void UpdateData() override
    {
        heard << "update";
        if (target && !pending.isEmpty()) target->SetAsString(pending);
        // Input is written once: a later request finds nothing pending, so a test that wants
        // another write must set the text again.
        pending.clear();
    }
    bool FocusControl(TField* field) override
    {
        heard << "focus:" + field->FieldName();
        return takesFocus;
    }
};

class DataSourceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        name = new TStringField(&ds);
        name->SetFieldName(QStringLiteral("Nombre"));
        name->SetDataSet(&ds);
        ds.Open();
        ds.Append();
        name->SetAsString(QStringLiteral("Uno"));
        ds.Post();
        source.SetDataSet(&ds);
        link.SetDataSource(&source);
        link.heard.clear();
    }

    // Members are destroyed in reverse order, so the link goes first, then the source, then the
    // dataset.
    TDataSet ds;
    TField* name = nullptr;
    TDataSource source;
    RecordingLink link;
};

} // namespace

TEST_F(DataSourceTest, LinkFollowsOpenCloseAndState)
{
    EXPECT_TRUE(link.Active());
    EXPECT_FALSE(link.Editing());
    ds.Edit();
    EXPECT_TRUE(link.Editing());
    name->SetAsString(QStringLiteral("Dos"));
    ds.Post();
    // "update" comes before "browsing" because the dataset must still be in edit mode to accept
    // what a control writes.
    EXPECT_EQ(link.heard, (QStringList{"editing", "record:Nombre", "update", "browsing", "record"}));
    link.heard.clear();
    ds.Close();
    EXPECT_EQ(link.heard, (QStringList{"inactive"}));
    link.heard.clear();
    ds.Open();
    EXPECT_EQ(link.heard, (QStringList{"active", "layout"}));
}

TEST_F(DataSourceTest, InsertShowsAnEmptyRecordAndScrollingIsTold)
{
    ds.Append();
    // Appending moves to a new record but is told as a change of the whole dataset, not as
    // scrolling.
    EXPECT_EQ(link.heard, (QStringList{"editing", "dataset"}));
    ds.Cancel();
    link.heard.clear();
    ds.First();
    ds.Next(); // one record: no move
    ds.Append();
    name->SetAsString(QStringLiteral("Dos"));
    ds.Post();
    link.heard.clear();
    ds.First();
    EXPECT_EQ(link.heard, (QStringList{"scrolled"}));
}

TEST_F(DataSourceTest, PostWritesPendingInputFirst)
{
    ds.Edit();
    link.target = name;
    link.pending = QStringLiteral("Tecleado");
    ds.Post();
    EXPECT_EQ(name->AsString(), "Tecleado");
    // CheckBrowseMode of an unchanged record would cancel; pending input makes it a post.
    ds.Edit();
    link.pending = QStringLiteral("Otra vez");
    // The target is still set from above, so the request writes the text, the record counts as
    // modified and is posted.
    ds.CheckBrowseMode();
    EXPECT_EQ(ds.State(), TDataSetState::Browse);
    EXPECT_EQ(name->AsString(), "Otra vez");
}

TEST_F(DataSourceTest, DisabledSourceOrDisabledControlsHearNothing)
{
    source.SetEnabled(false);
    EXPECT_FALSE(link.Active());
    // The source reports Inactive although the dataset behind it is still open.
    EXPECT_EQ(source.State(), TDataSetState::Inactive);
    source.SetEnabled(true);
    link.heard.clear();
    ds.DisableControls();
    ds.Edit();
    ds.Post(); // no update request while controls are disabled
    EXPECT_TRUE(link.heard.isEmpty());
    ds.EnableControls();
    // The edit and post went unheard; enabling ends with one general notice so that controls read
    // everything again.
    EXPECT_EQ(link.heard.last(), "dataset");
}

// A link that hears when the dataset disables and enables its controls.
class ControlsLink : public RecordingLink {
protected:
    void ControlsDisabledChanged(bool disabled) override { heard << (disabled ? "off" : "on"); }
};

TEST_F(DataSourceTest, LinksHearWhenControlsAreDisabledAndEnabledAgainOnlyAtTheOutermostCalls)
{
    ControlsLink watcher;
    watcher.SetDataSource(&source);
    watcher.heard.clear();
    // Disabling is counted: two calls need two enabling calls, and only the change between zero
    // and one is told.
    ds.DisableControls();
    ds.DisableControls();
    EXPECT_EQ(watcher.heard, QStringList{"off"});
    ds.EnableControls();
    EXPECT_EQ(watcher.heard, QStringList{"off"});
    ds.Edit();
    ds.Post();
    ds.EnableControls();
    // Enabled first, then the change made meanwhile.
    EXPECT_EQ(watcher.heard, (QStringList{"off", "on", "dataset"}));
    ds.EnableControls(); // one too many: nothing
    EXPECT_EQ(watcher.heard.size(), 3);
}

TEST_F(DataSourceTest, EnablingControlsAfterAnUnheardCloseLeavesTheLinkInactive)
{
    ds.DisableControls();
    ds.Close();
    // The link keeps its last known state while notifications are held back, and catches up when
    // the controls are enabled.
    EXPECT_TRUE(link.Active());
    ds.EnableControls();
    EXPECT_FALSE(link.Active());
}

TEST_F(DataSourceTest, EditAsksTheDataSetUnlessReadOnlyOrNoAutoEdit)
{
    link.SetReadOnly(true);
    // A refused Edit returns false and leaves the dataset browsing. The read-only link and the
    // source without AutoEdit are tried separately, so each is shown to refuse alone.
    EXPECT_FALSE(link.Edit());
    EXPECT_EQ(ds.State(), TDataSetState::Browse);
    link.SetReadOnly(false);
    source.AutoEdit = false;
    EXPECT_FALSE(link.Edit());
    source.AutoEdit = true;
    EXPECT_TRUE(link.Edit());
    EXPECT_EQ(ds.State(), TDataSetState::Edit);
    // A read-only link never counts as editing.
    link.SetReadOnly(true);
    EXPECT_FALSE(link.Editing());
}

TEST_F(DataSourceTest, FocusControlStopsAtTheFirstTaker)
{
    RecordingLink second;
    second.SetDataSource(&source);
    second.heard.clear();
    link.takesFocus = true;
    name->FocusControl();
    EXPECT_EQ(link.heard, (QStringList{"focus:Nombre"}));
    // This link was attached after the fixture's one, which took the focus, so it is not even
    // asked.
    EXPECT_TRUE(second.heard.isEmpty());
}

TEST_F(DataSourceTest, FreedSourceOrDataSetLeavesTheLinkInactive)
{
    auto other = std::make_unique<TDataSource>();
    RecordingLink l;
    l.SetDataSource(other.get());
    auto temp = std::make_unique<TDataSet>();
    temp->Open();
    other->SetDataSet(temp.get());
    EXPECT_TRUE(l.Active());
    // The dataset is freed before the source and the source before the link, the reverse of the
    // usual order; each holder must drop its pointer by itself.
    temp.reset();
    EXPECT_FALSE(l.Active());
    EXPECT_EQ(other->DataSet(), nullptr);
    other.reset();
    EXPECT_EQ(l.DataSource(), nullptr);
}
