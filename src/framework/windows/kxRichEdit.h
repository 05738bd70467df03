// Unit kxRichEdit: the rich-text editor (formatted help texts): toolbar,
// ruler with the three indent markers, the editor and a status line with
// the caret's line and column. The caller loads the text into Editor(),
// shows the window modally and stores the editor's text when the modal
// result is OK.
#pragma once

#include "framework/windows/kxModulsStore.h"

#include <QTextCharFormat>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QStatusBar;
class QTextEdit;
class QToolBar;
class QToolButton;

class TkxRichEdit : public TkxModuleStoreForm {
    Q_OBJECT
public:
    explicit TkxRichEdit(QObject* caller = nullptr, bool embedded = false);
    ~TkxRichEdit() override;

    QTextEdit* Editor() const { return m_editor; }
    QToolBar* StandardToolBar() const { return m_toolbar; }
    QComboBox* FontName() const { return m_fontName; }
    QLineEdit* FontSize() const { return m_fontSize; }
    QWidget* Ruler() const { return m_ruler; }
    QLabel* FirstInd() const { return m_firstInd; }
    QLabel* LeftInd() const { return m_leftInd; }
    QLabel* RightInd() const { return m_rightInd; }
    QStatusBar* StatusBar() const { return m_statusBar; }
    QLabel* StatusPanel() const { return m_statusPanel; }
    QAction* BoldButton = nullptr;
    QAction* ItalicButton = nullptr;
    QAction* UnderlineButton = nullptr;
    QAction* BulletsButton = nullptr;
    QAction* LeftAlign = nullptr;    // tag 0
    QAction* RightAlign = nullptr;   // tag 1
    QAction* CenterAlign = nullptr;  // tag 2
    QAction* EditUndoAction = nullptr;
    QAction* EditCutAction = nullptr;
    QAction* EditCopyAction = nullptr;
    QAction* EditPasteAction = nullptr;
    QAction* FontAction = nullptr;

    // The selection's attributes when text is selected, otherwise the
    // editor's default attributes (those of text typed next).
    QTextCharFormat CurrentAttributes() const;
    void SetCurrentAttributes(const QTextCharFormat& format);

    // Brings the toolbar, the markers and the status line in line with the
    // selection.
    void SelectionChange();
    void BoldButtonClick();
    void ItalicButtonClick();
    void UnderlineButtonClick();
    void BulletsButtonClick();
    void AlignButtonClick(int tag);
    void FontNameChange();
    void FontSizeChange();
    void SelectFont();
    void ActionList2Update();
    // Releasing a marker sets the indents from the marker positions.
    void FirstIndMouseUp();
    void LeftIndMouseUp();
    void RightIndMouseUp();

    // The status line of a caret (line and column from 1).
    static QString StatusText(int line, int column);
    // The font dialog (tests answer it): true with the chosen format.
    std::function<bool(QTextCharFormat& format)> RunFontDialog;

    bool CloseQuery() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void MergeFormat(const QTextCharFormat& format);
    void PlaceMarkers();

    QToolBar* m_toolbar = nullptr;
    QComboBox* m_fontName = nullptr;
    QLineEdit* m_fontSize = nullptr;
    QWidget* m_ruler = nullptr;
    QLabel* m_rulerCaption = nullptr;
    QLabel* m_firstInd = nullptr;
    QLabel* m_leftInd = nullptr;
    QLabel* m_rightInd = nullptr;
    QWidget* m_rulerLine = nullptr;
    QTextEdit* m_editor = nullptr;
    QStatusBar* m_statusBar = nullptr;
    QLabel* m_statusPanel = nullptr;
    bool m_updating = false;
    bool m_dragging = false;
    int m_dragOffset = 0;
};
