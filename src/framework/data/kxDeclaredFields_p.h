// Private helper of the memory data components and the client datasets:
// the fields a component declares in code, kept across re-declarations so
// that a field declared again (same name, same class) keeps its object and
// whatever was set on it, while fields no longer declared are freed.
#pragma once

#include "framework/data/kxDataSet.h"

#include <QList>
#include <QPointer>
#include <memory>
#include <typeinfo>

class TkxDeclaredFields {
public:
    // Before a declaration (the dataset is closed): detaches the fields of
    // the last declaration; the makers may take them back.
    void Begin(TDataSet* dataSet)
    {
        m_spare = m_declared;
        m_declared.clear();
        m_others.clear();
        for (TField* f : dataSet->Fields())
            if (!m_spare.contains(f)) m_others.append(f);
        for (const QPointer<TField>& f : std::as_const(m_spare))
            if (f) f->SetDataSet(nullptr);
    }

    // After a declaration, also a failed one: frees the fields not declared
    // again and moves the fields that others attached after the declared ones.
    void End(TDataSet* dataSet)
    {
        for (const QPointer<TField>& f : std::as_const(m_spare)) delete f.data();
        m_spare.clear();
        if (dataSet && !dataSet->Active()) {
            for (const QPointer<TField>& f : std::as_const(m_others)) {
                if (!f || f->DataSet() != dataSet) continue;
                f->SetDataSet(nullptr);
                f->SetDataSet(dataSet);
            }
        }
        m_others.clear();
    }

    // Declares the fields again on the dataset (closed meanwhile, reopened
    // empty when it was open); a dataset freed meanwhile is left alone.
    template <class DS, class Define>
    void Redeclare(QPointer<DS>& dataSet, Define define)
    {
        DS* ds = dataSet.data();
        if (!ds) return;
        const bool wasOpen = ds->Active();
        ds->Close();
        Begin(ds);
        try {
            define();
        } catch (...) {
            End(dataSet.data());
            throw;
        }
        End(dataSet.data());
        if (wasOpen && dataSet) dataSet->Open();
    }

    // A field of exactly class F named name: the one of the last declaration
    // when there is one, else a new one from create(). It is named and
    // attached to the dataset (a new field is freed when that fails).
    template <class F, class Create>
    F* Make(TDataSet* dataSet, const QString& name, Create create)
    {
        if (TField* f = TakeSpare(dataSet, name, [](TField* s) { return typeid(*s) == typeid(F); }))
            return static_cast<F*>(f);
        std::unique_ptr<F> f(create());
        f->SetFieldName(name);
        f->SetDataSet(dataSet);
        m_declared.append(f.get());
        return f.release();
    }

    // The field of the last declaration named name for which fits is true,
    // attached again; nullptr when there is none.
    template <class Fits>
    TField* TakeSpare(TDataSet* dataSet, const QString& name, Fits fits)
    {
        for (QPointer<TField>& p : m_spare) {
            TField* f = p.data();
            if (!f || f->FieldName().compare(name, Qt::CaseInsensitive) != 0 || !fits(f)) continue;
            p.clear();
            f->SetDataSet(dataSet);
            m_declared.append(f);
            return f;
        }
        return nullptr;
    }

    // Records a field made elsewhere as declared.
    void Add(TField* field) { m_declared.append(field); }

    // Frees every declared field that still exists.
    void FreeAll()
    {
        for (const QPointer<TField>& f : std::as_const(m_declared)) delete f.data();
        for (const QPointer<TField>& f : std::as_const(m_spare)) delete f.data();
        m_declared.clear();
        m_spare.clear();
    }

private:
    QList<QPointer<TField>> m_declared; // declared by the component, in order
    QList<QPointer<TField>> m_spare;    // of the last declaration, not (yet) declared again
    QList<QPointer<TField>> m_others;   // attached to the dataset by someone else
};
