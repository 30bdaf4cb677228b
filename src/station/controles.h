#pragma once
// The widget, database and scale headers the station's workflow sources use with the screen's
// controls.
#include "platform/db/database.h"
#include "station/impressao_etiquetas.h"
#include "station/widgets_estacao.h"
#include "weighing/conexao_balanca.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
