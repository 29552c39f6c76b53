/*
 * Defines the application object at namespace scope, constructed during static initialisation.
 */
#include "saver/saver_app.h"

SaverApp theApp;
