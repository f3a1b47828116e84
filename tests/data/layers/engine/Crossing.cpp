// An include across the layers, for the check of the check.
#include "editor/PluginEditor.h"
