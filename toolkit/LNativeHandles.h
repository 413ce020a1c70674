// Native handles as the portable toolkit holds them: opaque pointers to the
// objects of the native side. Code outside the GUI library can store and pass
// them on but cannot use them; only the library's own sources see the classes.
#pragma once

class QAction;
class QFont;
class QImage;
class QObject;
class QPainter;
class QWidget;
class LCocoaWindowBase;
class LMacWindowManager;

// Any native view: a window's content view or one of its controls.
using LNativeView = QWidget*;
// Any native object that can carry associated data (views, windows, menus).
using LNativeObject = QObject*;
// A top-level native window: an LCocoaWindowImpl or an LCocoaPanelImpl.
using LNativeWindow = LCocoaWindowBase*;
// A drawing surface's graphics context.
using LNativeGraphicsContext = QPainter*;
// A bitmap picture (its device pixel ratio gives its size in points).
using LNativeImage = QImage*;
// A native font.
using LNativeFont = QFont*;
// A menu: a pop-up menu, or the menu bar of the main window.
using LNativeMenu = QWidget*;
// One item of a menu.
using LNativeMenuItem = QAction*;
