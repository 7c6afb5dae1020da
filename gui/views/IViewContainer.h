#pragma once
// IViewContainer: what one view asks of another that holds it, without knowing its class:
// screen coordinates, the focus child, the swipe child, tab order and the parent. Every
// view implements it; a menu or dialog is handed a container to place itself by.

#include "foundation/XValueTypes.h"

class XQView;

class IViewContainer
{
public:
    virtual bool IsXWindow() { return false; }
    virtual XQView* GetXQViewPtr() { return nullptr; }
    virtual void ViewDeleted(XQView* view) = 0;
    virtual void ConvertToGlobal(XPoint& point) = 0;
    virtual void ConvertToGlobal(XRect& rect) = 0;
    virtual void ConvertFromGlobal(XRect& rect) = 0;
    virtual void ConvertFromGlobal(XPoint& point) = 0;
    virtual void SetFocusChild(XQView* view) = 0;
    virtual XQView* GetFocusChild() const = 0;
    virtual void SetSwipeChild(XQView* view) = 0;
    virtual XQView* GetSwipeChild() = 0;
    virtual void AddTabView(XQView* view) = 0;
    virtual void DoTabFocus(bool backwards) = 0;
    virtual bool IsTouchUI() = 0;
    virtual XQView* GetParent() { return nullptr; }

protected:
    // Containers are views, deleted as views; never through this interface.
    ~IViewContainer() = default;
};
