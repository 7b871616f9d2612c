// Precompiled for the window layer and its tests (see qv_pch.h).
#pragma once
#include "qv_pch.h"
#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QWidget>
