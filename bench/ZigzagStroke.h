#pragma once
// A brush stroke for the dab benchmarks: back and forth inside a canvas, a step down at each turn,
// so that every dab lands in the view (one outside it changes nothing shown and rightly repaints
// nothing). Header only.
#include "platform/graphics/Point.h"

namespace bench {

class ZigzagStroke {
  public:
    ZigzagStroke(double width, double height, double step)
        : _left(width * 0.1), _right(width * 0.9), _step(step), _at{_left, height * 0.8} {}

    graphics::Point start() const { return _at; }
    graphics::Point next() {
        if (_at.x + _direction * _step < _left || _at.x + _direction * _step > _right) {
            _direction = -_direction;
            _at.y -= _step;
        } else {
            _at.x += _direction * _step;
        }
        return _at;
    }

  private:
    double _left, _right, _step;
    graphics::Point _at;
    double _direction = 1;
};

} // namespace bench
