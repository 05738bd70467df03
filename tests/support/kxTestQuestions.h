// Questions answered from a script: while the object lives, every message
// box (kxMessages.h PresentMessage) and every options question (AskOptions)
// is recorded and answered with the next scripted answer: a modal result
// for a box, an option index (-1: closed) for an options question. With the
// script used up, a box gets the answer of Enter and an options question its
// preselected option.
#pragma once

#include "framework/data/kxMessages.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <deque>

class TkxScriptedQuestions {
public:
    struct TAsked {
        bool Options = false; // an options question (else a message box)
        QString Message;
        QString Caption;
        TMsgDlgType Kind = TMsgDlgType::mtCustom;
        TMsgDlgButtons Buttons;
        int DefaultButton = 0;
        QStringList OptionTexts;
        QStringList Descriptions;
        int OptionIndex = 0;
    };

    TkxScriptedQuestions()
    {
        m_messages = SetMessagePresenter([this](const TkxMessageRequest& r) {
            TAsked a;
            a.Message = r.message;
            a.Caption = r.caption;
            a.Kind = r.kind;
            a.Buttons = r.buttons;
            a.DefaultButton = r.defaultButton;
            Asked.append(a);
            return Next(DefaultAnswer(r.buttons, r.defaultButton));
        });
        m_options = SetOptionsPresenter([this](const TkxOptionsRequest& r) {
            TAsked a;
            a.Options = true;
            a.Message = r.message;
            a.Caption = r.caption;
            a.Kind = r.kind;
            a.OptionTexts = r.options;
            a.Descriptions = r.descriptions;
            a.OptionIndex = r.optionIndex;
            Asked.append(a);
            return Next(r.optionIndex);
        });
    }
    ~TkxScriptedQuestions()
    {
        SetMessagePresenter(m_messages);
        SetOptionsPresenter(m_options);
    }
    TkxScriptedQuestions(const TkxScriptedQuestions&) = delete;
    TkxScriptedQuestions& operator=(const TkxScriptedQuestions&) = delete;

    std::deque<int> Answers;
    QList<TAsked> Asked;

private:
    int Next(int otherwise)
    {
        if (Answers.empty()) return otherwise;
        const int answer = Answers.front();
        Answers.pop_front();
        return answer;
    }

    TkxMessagePresenter m_messages;
    TkxOptionsPresenter m_options;
};
