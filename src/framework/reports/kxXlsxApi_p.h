// libxlsxwriter, loaded when the first workbook is written (kxLazyLibrary.h):
// the functions that the line reports' Excel output and the stand-alone
// sheets (kxHojaCalculo.h) call.
#pragma once

#include "framework/data/kxLazyLibrary.h"

#include <xlsxwriter.h>

#define KX_XLSX_FUNCTIONS(X)                                                                                             \
    X(format_set_align) X(format_set_bold) X(format_set_bottom) X(format_set_bottom_color) X(format_set_font_color)      \
    X(format_set_font_strikeout) X(format_set_italic) X(format_set_num_format) X(format_set_text_wrap) X(format_set_top) \
    X(format_set_top_color) X(format_set_underline) X(lxw_strerror) X(workbook_add_format) X(workbook_add_worksheet)     \
    X(workbook_close) X(workbook_new_opt) X(worksheet_set_column_pixels) X(worksheet_set_row_pixels)                      \
    X(worksheet_write_blank) X(worksheet_write_datetime) X(worksheet_write_number) X(worksheet_write_string)

KX_LAZY_API(TXlsxApi, Xlsx, KX_XLSX_FUNCTIONS, KX_SONAME_XLSXWRITER, "escribir hojas de cálculo")
