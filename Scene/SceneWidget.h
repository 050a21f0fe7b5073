// What a clip needs of a widget it hosts: placement and drawing. The widget
// tree implements it; a clip holds the widget weakly.
#pragma once

namespace Vela {

class Graphics;
struct Matrix3;

class ISceneWidget {
public:
    virtual ~ISceneWidget() = default;
    virtual int GetWidth() const = 0;
    virtual int GetHeight() const = 0;
    virtual void Move(int x, int y) = 0;
    virtual void SetTransform(const Matrix3& world) = 0;
    virtual void Draw(Graphics& graphics) = 0;
};

} // namespace Vela
