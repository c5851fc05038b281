// Never compiled: the tier check's test adds this file to an engine library (SVK_TIER_PROBE=widgets)
// and expects the configure to stop on each widget header below, whatever its spelling, and not on
// Qt Gui's own qaction.h.
#include <QtWidgets/QWidget>
#include <QWidget>
#include <QtWidgets>
#include <qwidget.h>
#include <QtWebEngineWidgets/QWebEngineView>
#include <QWebEngineView>
#include <qaction.h>
