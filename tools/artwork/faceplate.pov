// Brevane faceplate, photographed head-on.
// Render at 3120 x 1320 (3 pixels per design pixel) with an orthographic
// camera, so every part lands exactly where the editor expects it.
// Declare NIGHT=1 for the graphite plate in a dim room, NIGHT=0 (default)
// for the ivory plate in soft daylight.

#version 3.7;
#include "common.inc"

#ifndef (NIGHT) #declare NIGHT = 0; #end
// Studio value A, night value B.
#macro Pick(A, B) ((A) * (1 - NIGHT) + (B) * NIGHT) #end

global_settings {
  assumed_gamma 1.0
  max_trace_level 8
  ambient_light rgb 1
}

camera {
  orthographic
  location <520, -220, -600>
  direction <0, 0, 1>
  right <1040, 0, 0>
  up <0, 440, 0>
}

// ---------------------------------------------------------------- light
// One large soft box high and to the left of the camera, a weak frontal
// fill, and a room that gives metal something to reflect.
#declare KeyColour  = Pick(<1.00, 0.97, 0.92> * 1.35, <0.80, 0.85, 1.00> * 0.55);
#declare FillColour = Pick(<0.95, 0.97, 1.00> * 0.30, <1.00, 0.86, 0.70> * 0.10);

light_source {
  <330, 420, -900>
  color KeyColour
  area_light <420, 0, 0>, <0, 420, 0>, 6, 6
  adaptive 1
  jitter
  circular
  orient
  fade_distance 900
  fade_power 1
}
light_source {
  <700, -380, -1400>
  color FillColour
  shadowless
}

sky_sphere {
  pigment {
    gradient y
    color_map {
      [0.00 color rgb Pick(<0.30, 0.28, 0.26>, 0.010)]
      [0.45 color rgb Pick(<0.55, 0.54, 0.52>, 0.025)]
      [0.60 color rgb Pick(<1.10, 1.08, 1.04>, <0.10, 0.11, 0.13>)]
      [1.00 color rgb Pick(<0.70, 0.70, 0.72>, 0.03)]
    }
    scale 2 translate -y
  }
}

// A soft box behind and above the camera: seen only in reflections, it puts
// a soft highlight on the domed knob caps.
disc {
  <0, 0, 0>, z, 260
  texture { pigment { rgb Pick(<1, 0.98, 0.95>, <0.75, 0.8, 1.0>) } finish { ambient 0 diffuse 0 emission Pick(3.0, 1.2) } }
  no_shadow
  translate <250, 330, -1500>
}

// ---------------------------------------------------------------- materials
#declare AmbientStudio = 0.07;
#declare AmbientNight  = 0.02;
#declare Amb = Pick(AmbientStudio, AmbientNight);

// Bead-blasted, powder-coated ivory aluminium / black anodised graphite.
#declare PlateTex = texture {
  #if (NIGHT)
    pigment { rgb <0.011, 0.011, 0.012> }
    normal { bumps 0.035 scale <30, 0.08, 0.08> }
    finish { ambient Amb diffuse 0.75 specular 0.30 roughness 0.015 metallic 0.6 reflection { 0.02 } }
  #else
    pigment { rgb <0.74, 0.68, 0.55> }
    normal { granite 0.10 scale 0.7 }
    finish { ambient Amb diffuse 0.78 specular 0.10 roughness 0.06 }
  #end
}
// The rack ears: the same sheet, brushed vertically.
#declare EarTex = texture {
  #if (NIGHT)
    pigment { rgb <0.014, 0.014, 0.015> }
    normal { bumps 0.05 scale <0.08, 40, 0.08> }
    finish { ambient Amb diffuse 0.75 specular 0.35 roughness 0.012 metallic 0.6 reflection { 0.03 } }
  #else
    pigment { rgb <0.62, 0.58, 0.49> }
    normal { bumps 0.12 scale <0.08, 40, 0.08> }
    finish { ambient Amb diffuse 0.78 specular 0.22 roughness 0.02 metallic 0.3 }
  #end
}
#declare BlackAnod = texture {
  pigment { rgb Pick(0.006, 0.005) }
  normal { granite 0.06 scale 0.5 }
  finish { ambient Amb diffuse 0.7 specular 0.45 roughness 0.01 reflection { 0.03 } }
}
#declare HoleBlack = texture { pigment { rgb 0.008 } finish { ambient 0 diffuse 0.4 } }
#declare KeyCapTex = texture {
  pigment { rgb Pick(<0.010, 0.0095, 0.009>, <0.008, 0.0078, 0.0075>) }
  normal { granite 0.04 scale 0.35 }
  finish { ambient Amb diffuse 0.75 specular 0.035 roughness 0.08 }
}
#declare Chrome = texture {
  pigment { rgb 0.75 }
  finish { ambient 0 diffuse 0.15 specular 0.9 roughness 0.004 metallic 1 reflection { 0.65 metallic } }
}
#declare SatinAlu = texture {
  pigment { rgb Pick(0.50, 0.22) }
  normal { onion 0.15 scale 0.12 }
  finish { ambient Amb diffuse 0.55 specular 0.6 roughness 0.012 metallic 1 reflection { 0.12 metallic } }
}
#declare IvoryPlastic = texture {
  pigment { rgb Pick(<0.80, 0.74, 0.60>, <0.72, 0.66, 0.52>) }
  finish { ambient Amb diffuse 0.80 specular 0.45 roughness 0.008 reflection { 0.06 } }
}
#declare BlackPlastic = texture {
  pigment { rgb Pick(0.007, 0.005) }
  finish { ambient Amb diffuse 0.70 specular 0.45 roughness 0.008 reflection { 0.06 } }
}
// Spun insert on the dark caps: gunmetal in daylight, black-anodised at night.
#declare SpunInsert = texture {
  pigment { rgb Pick(<0.16, 0.155, 0.15>, <0.035, 0.035, 0.037>) }
  normal { onion 0.25 scale 0.09 }
  finish { ambient Amb diffuse 0.65 specular 0.7 roughness 0.01 metallic 0.8 reflection { 0.08 metallic } }
}

// ---------------------------------------------------------------- parts
// Key seats: design bounds of each key.
#declare KeyCount = 6;
#declare Keys = array[KeyCount] {
  <913, 18, 82, 24>,   // bypass
  <711, 18, 73, 24>,   // night
  <205, 336, 130, 26>, // phone check
  <893, 338, 86, 26>,  // ceiling
  <731, 70, 109, 23>,  // mode: air
  <848, 70, 109, 23>   // mode: tube + air
}

// Knobs: centre x, centre y, cap radius, light cap.
#declare KnobCount = 10;
#declare Knobs = array[KnobCount] {
  <125, 170, 46, 1>, // brightness
  <272, 170, 46, 1>, // warmth
  <433, 194, 30, 0>, // drive
  <555, 194, 30, 1>, // bias
  <679, 194, 30, 1>, // tone
  <801, 194, 30, 0>, // tube mix
  <925, 194, 30, 0>, // depth
  <126, 368, 32, 0>, // translate
  <765, 358, 28, 0>, // mix
  <850, 358, 28, 0>  // output
}

#declare PlateDepth = 10;

// Cuts in the plate: key wells, the preset slot, the meter, valve and LED windows,
// the section grooves and the ear seams.
#declare PlateCuts = union {
  #local I = 0;
  #while (I < KeyCount)
    #local K = Keys[I];
    DRect(K.x, K.y, K.z, K.t, 2.5, -1, 3.0, 3.5)
    #local I = I + 1;
  #end
  DRect(503, 18, 198, 24, 1.0, -1, 4.0, 4)       // preset slot
  DRect(537, 301, 176, 96, 0, -5, PlateDepth + 1, 2)  // meter dial opening
  DRect(597, 66, 40, 58, 0, -5, PlateDepth + 1, 2)    // valve window
  DRect(379, 331, 140, 33, 5, -1, 3.0, 3)        // LED window
  // section grooves
  cylinder { <40, -54, 0.15>, <1000, -54, 0.15>, 0.75 }
  cylinder { <40, -274, 0.15>, <1000, -274, 0.15>, 0.75 }
  cylinder { <362, -60, 0.15>, <362, -268, 0.15>, 0.75 }
  cylinder { <362, -280, 0.15>, <362, -432, 0.15>, 0.75 }
  sphere { <40, -54, 0.15>, 0.75 } sphere { <1000, -54, 0.15>, 0.75 }
  sphere { <40, -274, 0.15>, 0.75 } sphere { <1000, -274, 0.15>, 0.75 }
  sphere { <362, -60, 0.15>, 0.75 } sphere { <362, -268, 0.15>, 0.75 }
  sphere { <362, -280, 0.15>, 0.75 } sphere { <362, -432, 0.15>, 0.75 }
}

#declare MainPlate = difference {
  RBox(<30.4, -439.3, 0>, <1009.6, -0.7, PlateDepth>, 1.2)
  object { PlateCuts }
  texture { PlateTex }
}

// Rack ears with their mounting slots, a step behind the main plate.
#macro Ear(X0, X1)
  #local Cx = (X0 + X1) / 2;
  difference {
    RBox(<X0 + 0.7, -439.3, 0.9>, <X1 - 0.4, -0.7, PlateDepth>, 1.0)
    RPrism(<Cx - 8, -38.5, 0>, <Cx + 8, -30.5, PlateDepth + 1>, 4)
    RPrism(<Cx - 8, -409.5, 0>, <Cx + 8, -401.5, PlateDepth + 1>, 4)
    texture { EarTex }
  }
#end

// Pan-head cross screw with a nylon washer, centred at design (X, Y).
#macro Screw(X, Y, Ang)
  union {
    cylinder { <0, 0, 0.9>, <0, 0, -0.2>, 6.3 texture { BlackPlastic } }
    difference {
      sphere { 0, 1 scale <5.2, 5.2, 2.4> }
      plane { -z, 0 }
      box { <-3.6, -0.55, -4>, <3.6, 0.55, -1.2> }
      box { <-0.55, -3.6, -4>, <0.55, 3.6, -1.2> }
      texture { SatinAlu }
      rotate z * Ang
    }
    translate <X, -(Y), -0.2>
  }
#end

// A key cap resting in its well, its face at the key's bounds inset by 1.
#macro KeyCap(K)
  object {
    RBox(<K.x + 1, -(K.y + K.t - 1), 2.0>, <K.x + K.z - 1, -(K.y + 1), -2.6>, 2.5)
    texture { KeyCapTex }
  }
  // the floor of the well
  box { <K.x - 3, -(K.y + K.t + 3), 2.9>, <K.x + K.z + 3, -(K.y - 3), 3.2> texture { HoleBlack } }
#end

// A knob: spun skirt, fluted tapered body, domed cap. R is the cap radius.
#macro Knob(X, Y, R, LightCap)
  #local H = 0.62 * R;
  union {
    // skirt: a thin flange on the plate
    cone { <0, 0, 0>, 1.075 * R, <0, 0, -0.10 * R>, 1.03 * R
      texture { SatinAlu } }
    // fluted body, tapering towards the cap
    cone { <0, 0, -0.09 * R>, 1.0 * R, <0, 0, -H>, 0.90 * R
      texture {
        #if (LightCap) IvoryPlastic #else BlackPlastic #end
        normal { radial 1.6 triangle_wave frequency int(R * 0.8) rotate x * 90 }
      }
    }
    // rounded edge and domed cap face (a shallow spherical cap)
    #local A  = 0.86 * R;
    #local Rs = A / sin(radians(18));
    #local Hc = Rs * (1 - cos(radians(18)));
    #local CapTex = texture { #if (LightCap) IvoryPlastic #else BlackPlastic #end }
    torus { A, 0.035 * R rotate x * 90 translate <0, 0, -H> texture { CapTex } }
    cylinder { <0, 0, -0.09 * R>, <0, 0, -H - 0.01 * R>, A + 0.02 * R texture { CapTex } }
    intersection {
      sphere { <0, 0, -H + Rs - Hc>, Rs }
      plane { z, -H + 0.001 }
      texture { CapTex }
    }
    #if (!LightCap)
      // spun metal insert on the dark caps, following the dome
      intersection {
        sphere { <0, 0, -H + Rs - Hc - 0.01 * R>, Rs }
        cylinder { <0, 0, 0>, <0, 0, -2 * R>, 0.74 * R }
        plane { z, -H - Hc + Rs * (1 - cos(asin(0.74 * R / Rs))) - 0.02 * R }
        texture { SpunInsert }
      }
    #end
    translate <X, -(Y), 0>
  }
#end

// Jewel lamp: knurled chrome bezel, coloured lens (unlit).
#macro Jewel(X, Y, Lens)
  union {
    difference {
      cone { <0, 0, 0>, 10.5, <0, 0, -3.2>, 9.8 }
      cylinder { <0, 0, 1>, <0, 0, -4>, 6.6 }
      texture { Chrome normal { radial 0.5 triangle_wave frequency 40 rotate x * 90 } }
    }
    torus { 6.9, 0.6 rotate x * 90 translate <0, 0, -3.1> texture { Chrome } }
    intersection {
      sphere { 0, 1 scale <6.7, 6.7, 4.2> }
      plane { z, 0 }
      translate <0, 0, -0.8>
      texture {
        pigment { rgbf <Lens.x, Lens.y, Lens.z, 0.55> }
        finish { ambient 0.02 diffuse 0.3 specular 0.9 roughness 0.003 reflection { 0.12 } }
      }
      interior { ior 1.5 }
    }
    cylinder { <0, 0, 0.5>, <0, 0, -0.9>, 6.7 texture { pigment { rgb Lens * 0.08 } finish { ambient 0.02 diffuse 0.5 } } }
    translate <X, -(Y), 0>
  }
#end

// A framed window: raised black bezel around the design rectangle (X, Y, W, H).
#macro Bezel(X, Y, W, H, Border, Height, Rr)
  difference {
    RBox(<X - Border, -(Y + H + Border), 1.5>, <X + W + Border, -(Y - Border), -Height>, Rr)
    DRect(X, Y, W, H, 0, -Height - 1, 3, 1.5)
    // inner chamfer
    intersection {
      DRect(X, Y, W, H, 2.0, -Height - 1, -Height + 1.6, 2.5)
      plane { <0, 0, -1>, Height - 1.2 }
    }
    texture { BlackAnod }
  }
#end

// ---------------------------------------------------------------- scene
background { rgb 0 }
// the rack behind the unit: seen through the ear slots
box { <-10, -450, 11>, <1050, 10, 12> texture { HoleBlack } }

object { MainPlate }
object { Ear(0, 30.4) }
object { Ear(1009.6, 1040) }
Screw(15, 34.5, 20)
Screw(15, 405.5, 65)
Screw(1025, 34.5, 140)
Screw(1025, 405.5, 95)

#declare I = 0;
#while (I < KeyCount)
  KeyCap(Keys[I])
  #declare I = I + 1;
#end

// preset slot: black well
box { <502, -43, 3.9>, <702, -17, 4.2> texture { HoleBlack } }

// VU meter: bezel, glass and an unprinted cream dial face
// the bezel fills the meter's bounds exactly: (530, 294, 190, 110)
Bezel(537, 301, 176, 96, 7, 3.0, 3)
box { <536, -398, 6>, <714, -300, 7>
  texture {
    pigment { rgb <0.86, 0.76, 0.52> * Pick(1, 0.45) }
    normal { granite 0.04 scale 0.4 }
    finish { ambient Pick(0.12, 0.10) diffuse 0.85 specular 0.05 roughness 0.05 }
  }
}
box { <537, -397, -1.2>, <713, -301, -0.9>
  texture { pigment { rgbf <1, 1, 1, 0.96> } finish { ambient 0 diffuse 0 specular 0.6 roughness 0.002 reflection { 0.05, 0.25 fresnel } } }
  interior { ior 1.5 }
}
// valve window frame and the dark behind it
Bezel(597, 66, 40, 58, 6, 2.2, 2.5)
box { <596, -125, 9>, <638, -65, 10> texture { HoleBlack } }
// LED window: smoked glass over a black tray
box { <373, -370, 2.9>, <525, -325, 3.2>
  texture { pigment { rgb 0.004 } finish { ambient 0 diffuse 0.5 specular 0.3 roughness 0.004 reflection { 0.008 } } } }

Jewel(328, 71, <0.25, 0.50, 0.95>)
Jewel(970, 71, <1.00, 0.55, 0.15>)

#declare I = 0;
#while (I < KnobCount)
  #declare K = Knobs[I];
  Knob(K.x, K.y, K.z, K.t)
  #declare I = I + 1;
#end
