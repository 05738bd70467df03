// The rows of a data set as JSON text, the form in which a window keeps a
// small list among the user's values: an object with the member "DataSet",
// an array of one object per row whose members are the field names with
// their values as text (numbers with the program's decimal separator, dates
// "yyyy-MM-dd hh:mm:ss"; a null value is left out).
#pragma once

#include <QString>

class TDataSet;

// Empty text for no data set.
QString DataSetToJSON(TDataSet* dataSet);
// For a non-empty text: appends and posts one row per element of
// "DataSet", setting every member that names a data field of the set (not
// calculated, not read-only); other members are ignored. A text that is no
// such object, or a value its field does not take, throws EkxException
// with the reason; the rows posted before it stay.
void JSONToDataSet(const QString& text, TDataSet* dataSet);
