-- Brevane in Ardour 7, driven by its headless Lua tool:
--
--   ardour7-lua ardour-checks.lua FORMAT WORKDIR PART
--
-- FORMAT is "VST3" or "LV2"; PART is "basics" (scan, instantiate, latency, audio, presets,
-- automation) or one of the save/close/reopen checks "reopen", "reopen-after-preset",
-- "reopen-bypass". tools/hosts/ardour.sh runs every part in a process of its own (Ardour 7.3's Lua
-- tool can hang closing a later session in the same process) with a temporary HOME.
--
-- Ardour runs on its "None (Dummy)" backend at 48 kHz with blocks of 512; the first capture port
-- plays a 1 kHz sine at -18 dBFS and feeds both inputs of a stereo track, so both channels carry the
-- same signal and its sample peak is steady (48 samples a cycle). Sound is judged by the track's
-- post-fader peak meter (the largest sample since the last reset).
--
-- Prints one line per check, "PASS ardour <format> <check>" or "FAIL ardour <format> <check>: why",
-- and "LATENCY <samples>". Every session lives under WORKDIR.

io.stdout:setvbuf ("line") -- every line reaches the log, even if Ardour crashes later

local format, work, part = arg[1], arg[2], arg[3]
local fmt = string.lower (format or "")
local isVst3 = format == "VST3"
local pluginUri = "urn:orvel:brevane"

local function say (verdict, check, why)
    print (verdict .. " ardour " .. fmt .. " " .. check .. (why and (": " .. why) or ""))
end

-- The parameters in the plug-in's order: ID, the name VST3 shows, the range (plain units) and the
-- default. LV2 shows them as properties named after the ID.
local parameters = {
    { id = "mode", name = "Mode", lo = 0, hi = 1, default = 0 },
    { id = "brightness", name = "Brightness", lo = 0, hi = 1, default = 0.35 },
    { id = "warmth", name = "Warmth", lo = 0, hi = 1, default = 0.25 },
    { id = "tubeDrive", name = "Tube Drive", lo = 0, hi = 1, default = 0.30 },
    { id = "tubeBias", name = "Tube Bias", lo = 0, hi = 1, default = 0.55 },
    { id = "tubeTone", name = "Tube Tone", lo = 0, hi = 1, default = 0.50 },
    { id = "tubeMix", name = "Tube Mix", lo = 0, hi = 1, default = 1.0 },
    { id = "depth", name = "Depth", lo = 0, hi = 1, default = 0.35 },
    { id = "phoneTranslate", name = "Phone Translate", lo = 0, hi = 1, default = 0.0 },
    { id = "phoneCheck", name = "Phone Check", lo = 0, hi = 1, default = 0 },
    { id = "mix", name = "Mix", lo = 0, hi = 1, default = 1.0 },
    { id = "outputGain", name = "Output", lo = -18, hi = 12, default = 0.0 },
    { id = "ceilingOn", name = "Ceiling", lo = 0, hi = 1, default = 1 },
    { id = "bypass", name = "Bypass", lo = 0, hi = 1, default = 0 },
}

local phoneSpeakerMaster = { program = 13, values = {
    mode = 1, brightness = 0.45, warmth = 0.30, tubeDrive = 0.25, tubeBias = 0.60, tubeTone = 0.55,
    tubeMix = 0.65, depth = 0.35, phoneTranslate = 0.65, mix = 1.0, outputGain = 0.0, ceilingOn = 1 } }

local tiktokLoud = { program = 15, values = {
    mode = 1, brightness = 0.50, warmth = 0.35, tubeDrive = 0.40, tubeBias = 0.65, tubeTone = 0.60,
    tubeMix = 0.80, depth = 0.40, phoneTranslate = 0.80, mix = 1.0, outputGain = 2.0, ceilingOn = 1 } }

local settleSeconds, measureSeconds = 0.3, 0.3
local meterTolerance = 0.1 -- dB
local valueTolerance = 1e-3 -- a thousandth of each range (0.03 dB for Output)

-- Host values: VST3 hosts see every parameter normalised, LV2 hosts in its own units.
local function toHost (p, v) return isVst3 and (v - p.lo) / (p.hi - p.lo) or v end
local function fromHost (p, v) return isVst3 and p.lo + v * (p.hi - p.lo) or v end

local function describe (p, v)
    return p.id == "outputGain" and string.format ("%.2f dB", v) or string.format ("%.4f", v)
end

--------------------------------------------------------------------------------------------------
-- The session: one stereo track fed by the sine, Brevane as its first processor.

local session, track, insert

local function wire ()
    track:input ():audio (0):disconnect_all ()
    track:input ():audio (1):disconnect_all ()
    track:input ():audio (0):connect ("system:capture_1")
    track:input ():audio (1):connect ("system:capture_1")
    track:monitoring_control ():set_value (ARDOUR.MonitorChoice.MonitorInput, PBD.GroupControlDisposition.NoGroup)
end

local function sessionDir (name) return work .. "/" .. name end

local function newSession (name)
    session = create_session (sessionDir (name), name, 48000)
    if not session then return false, "could not create a session" end
    local tracks = session:new_audio_track (2, 2, nil, 1, "Mix", ARDOUR.PresentationInfo.max_order,
                                            ARDOUR.TrackMode.Normal, false, false)
    if tracks:size () ~= 1 then return false, "could not create a stereo track" end
    track = tracks:front ()
    wire ()
    local processor = ARDOUR.LuaAPI.new_plugin (session, "Brevane", ARDOUR.PluginType[format], "")
    if processor:isnil () then return false, "Ardour could not instantiate the plug-in" end
    if track:add_processor_by_index (processor, 0, nil, true) ~= 0 then
        return false, "the track refused the plug-in"
    end
    insert = processor:to_insert ()
    return true
end

local function save () session:save_state ("", false, false, false, false, false) end

local function reopen (name)
    save ()
    close_session ()
    session = load_session (sessionDir (name), name)
    if not session then return false, "the saved session did not load" end
    track = session:get_remote_nth_route (0):to_track ()
    if track:isnil () then return false, "the track is gone" end
    local processor = track:nth_plugin (0)
    if processor:isnil () then return false, "the plug-in is gone" end
    insert = processor:to_insert ()
    wire ()
    return true
end

local function closeSession ()
    if session then close_session () end
    session, track, insert = nil, nil, nil
end

--------------------------------------------------------------------------------------------------
-- Parameters as the host shows them.

local function controls ()
    local found = {}
    local automatable = insert:to_automatable ()
    for parameter in automatable:all_automatable_params ():iter () do
        local control = automatable:automation_control (parameter, false)
        local name = control:name ()
        for _, p in ipairs (parameters) do
            if (isVst3 and name == p.name) or (not isVst3 and name == "property-" .. pluginUri .. ":" .. p.id) then
                found[p.id] = control
            end
        end
    end
    return found
end

local function setParameter (id, value)
    for _, p in ipairs (parameters) do
        if p.id == id then
            controls ()[id]:set_value (toHost (p, value), PBD.GroupControlDisposition.NoGroup)
        end
    end
end

local function hostValues ()
    local values, found = {}, controls ()
    for _, p in ipairs (parameters) do
        if found[p.id] then values[p.id] = fromHost (p, found[p.id]:get_value ()) end
    end
    return values
end

-- Differences between two sets of plain values ("" when they agree), only over the IDs of `expected`.
local function differences (expected, actual)
    local out = {}
    for _, p in ipairs (parameters) do
        local e = expected[p.id]
        if e ~= nil then
            local a = actual[p.id]
            if a == nil then
                out[#out + 1] = p.id .. " missing"
            elseif math.abs (a - e) > valueTolerance * (p.hi - p.lo) then
                out[#out + 1] = string.format ("%s %s (expected %s)", p.id, describe (p, a), describe (p, e))
            end
        end
    end
    return table.concat (out, ", ")
end

--------------------------------------------------------------------------------------------------
-- The plug-in's own saved state, read back from the session Ardour saved: the XML inside JUCE's
-- wrapper ("VC2!"), in the VST3 chunk of the session file or in the LV2 state folder.

local function readFile (path)
    local f = io.open (path, "rb")
    if not f then return nil end
    local text = f:read ("a")
    f:close ()
    return text
end

local function decodeBase64 (text)
    local alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/"
    local bytes, bits, count = {}, 0, 0
    for c in text:gmatch ("[%w%+/]") do
        bits = (bits << 6) | (alphabet:find (c, 1, true) - 1)
        count = count + 6
        if count >= 8 then
            count = count - 8
            bytes[#bytes + 1] = string.char ((bits >> count) & 0xff)
        end
    end
    return table.concat (bytes)
end

-- JUCE's own text form of a memory block ("<size>.<characters>", six bits a character, least
-- significant bit first), which its LV2 wrapper stores.
local function decodeJuceBase64 (text)
    local alphabet = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+"
    local size, chars = text:match ("^(%d+)%.(.*)$")
    if not size then return nil end
    local bytes, acc, count = {}, 0, 0
    for c in chars:gmatch (".") do
        local v = alphabet:find (c, 1, true)
        if v then
            acc = acc | ((v - 1) << count)
            count = count + 6
            while count >= 8 do
                bytes[#bytes + 1] = string.char (acc & 0xff)
                acc, count = acc >> 8, count - 8
            end
        end
    end
    return table.concat (bytes):sub (1, tonumber (size))
end

local function savedState (name)
    save ()
    local xml = readFile (sessionDir (name) .. "/" .. name .. ".ardour")
    if not xml then return nil, "no session file" end
    local blob
    if isVst3 then
        local chunk = xml:match ("<chunk>([^<]*)</chunk>")
        if not chunk then return nil, "no VST3 chunk in the session" end
        blob = decodeBase64 (chunk)
    else
        local id, stateDir = xml:match ('<Processor id="(%d+)"[^>]-type="lv2".-<lv2 [^>]-state%-dir="([^"]+)"')
        if not id then return nil, "no LV2 state in the session" end
        local ttl = readFile (sessionDir (name) .. "/plugins/" .. id .. "/" .. stateDir .. "/state.ttl")
        local text = ttl and ttl:match ('StateString>%s*"([^"]+)"')
        if not text then return nil, "no state string in the LV2 state" end
        blob = decodeJuceBase64 (text)
    end
    local root = blob and blob:match ("<BREVANE[^>]*>")
    if not root then return nil, "no Brevane state in what Ardour saved" end
    local state = { program = tonumber (root:match ('program="([^"]*)"')), values = {} }
    for id, value in blob:gmatch ('<PARAM id="([^"]+)" value="([^"]+)"') do
        state.values[id] = tonumber (value)
    end
    return state
end

--------------------------------------------------------------------------------------------------
-- Sound: the largest sample of each channel over a while, in dBFS.

local function level ()
    sleep (settleSeconds)
    local meter = track:peak_meter ()
    meter:reset_max ()
    sleep (measureSeconds)
    return meter:meter_level (0, ARDOUR.MeterType.MeterMaxPeak), meter:meter_level (1, ARDOUR.MeterType.MeterMaxPeak)
end

local function sameLevel (a, b)
    return math.abs (a[1] - b[1]) <= meterTolerance and math.abs (a[2] - b[2]) <= meterTolerance
end

local function levelText (l) return string.format ("%.2f / %.2f dBFS", l[1], l[2]) end

--------------------------------------------------------------------------------------------------
-- Runs one check; a Lua error inside it is a failure of that check.

local function check (name, body)
    local ok, passed, why = pcall (body)
    if not ok then
        say ("FAIL", name, "error: " .. tostring (passed))
    elseif passed then
        say ("PASS", name, why)
    else
        say ("FAIL", name, why)
    end
end

local backend = AudioEngine:set_backend ("None (Dummy)", "", "")
backend:set_device_name ("Sine Wave 1K, 1/3 Oct")

-- Ardour's plug-in list is only there once a session exists, so the scan is checked in one.
local function runBasics ()
    local basics = "basics"
    local created, why = newSession (basics)

    check ("scan", function ()
        local found = {}
        for info in ARDOUR.LuaAPI.list_plugins ():iter () do
            if info.type == ARDOUR.PluginType[format] and info.name == "Brevane" then
                found[#found + 1] = info.unique_id .. " " .. info.path
            end
        end
        if #found ~= 1 then return false, #found .. " Brevane plug-ins listed: " .. table.concat (found, "; ") end
        local home = os.getenv ("HOME")
        if isVst3 and not found[1]:find (home .. "/.vst3/Brevane.vst3", 1, true) then
            return false, "listed from elsewhere: " .. found[1]
        end
        if not isVst3 and not found[1]:find (pluginUri, 1, true) then return false, "unexpected URI " .. found[1] end
        return true
    end)


    check ("instantiate", function ()
        if not created then return false, why end
        local inputs, outputs = insert:natural_input_streams ():n_audio (), insert:natural_output_streams ():n_audio ()
        if inputs ~= 2 or outputs ~= 2 then return false, inputs .. " in, " .. outputs .. " out" end
        local found, problems = controls (), {}
        for _, p in ipairs (parameters) do
            local control = found[p.id]
            if not control then
                problems[#problems + 1] = "no " .. p.id
            elseif math.abs (fromHost (p, control:desc ().normal) - p.default) > valueTolerance * (p.hi - p.lo) then
                problems[#problems + 1] = p.id .. " defaults to " .. describe (p, fromHost (p, control:desc ().normal))
            end
        end
        if #problems > 0 then return false, table.concat (problems, ", ") end
        return true
    end)

    if not created then
        closeSession ()
        return
    end


    check ("latency", function ()
        local latency = insert:signal_latency ()
        print ("LATENCY " .. latency)
        if latency <= 0 or latency > 1024 then return false, "reports " .. latency .. " samples" end
        return true, latency .. " samples"
    end)

    local defaultLevel = { level () }

    check ("audio", function ()
        for _, l in ipairs (defaultLevel) do
            if l ~= l or l < -30 or l > -6 then return false, "output " .. levelText (defaultLevel) .. " for a -18 dBFS sine" end
        end
        setParameter ("outputGain", -12)
        local quieter = { level () }
        setParameter ("outputGain", 0)
        if math.abs (defaultLevel[1] - quieter[1] - 12) > meterTolerance then
            return false, "Output at -12 dB moved the sound from " .. levelText (defaultLevel) .. " to " .. levelText (quieter)
        end
        return true, levelText (defaultLevel) .. " for a -18 dBFS sine; Output -12 dB takes 12 dB off"
    end)

    check ("presets", function ()
        local plugin = insert:plugin (0)
        for _, preset in ipairs { { "Phone Speaker Master", phoneSpeakerMaster }, { "TikTok / Reels Loud", tiktokLoud } } do
            local record = plugin:preset_by_label (preset[1])
            if not record then return false, "no preset \"" .. preset[1] .. "\"" end
            if not plugin:load_preset (record) then return false, "\"" .. preset[1] .. "\" did not load" end
            level () -- the recall reaches the host with the next blocks
            local problems = {}
            if isVst3 then
                -- Ardour 7 does not read LV2 properties back from a plug-in, so only VST3 shows them.
                local shown = differences (preset[2].values, hostValues ())
                if shown ~= "" then problems[#problems + 1] = "the host shows " .. shown end
            end
            local state, err = savedState (basics)
            if not state then return false, err end
            if state.program ~= preset[2].program then
                problems[#problems + 1] = "program " .. tostring (state.program) .. " saved"
            end
            local saved = differences (preset[2].values, state.values)
            if saved ~= "" then problems[#problems + 1] = "the plug-in holds " .. saved end
            if #problems > 0 then return false, "\"" .. preset[1] .. "\": " .. table.concat (problems, "; ") end
        end
        return true
    end)

    check ("automation", function ()
        local plugin = insert:plugin (0)
        plugin:load_preset (plugin:preset_by_label ("Init"))
        local before = { level () }
        local control = controls ().outputGain
        local p = parameters[12]
        local list = control:alist ()
        list:add (Temporal.timepos_t (0), toHost (p, -12), false, true)
        list:add (Temporal.timepos_t (48000 * 600), toHost (p, -12), false, true)
        control:set_automation_state (ARDOUR.AutoState.Play)
        session:request_roll (ARDOUR.TransportRequestSource.TRS_UI)
        local automated = { level () }
        local shown = fromHost (p, control:get_value ())
        session:request_stop (false, false, ARDOUR.TransportRequestSource.TRS_UI)
        control:set_automation_state (ARDOUR.AutoState.Off)
        if math.abs (before[1] - automated[1] - 12) > meterTolerance then
            return false, "Output automated to -12 dB moved the sound from " .. levelText (before) .. " to " .. levelText (automated)
        end
        if math.abs (shown + 12) > 0.01 then return false, "the control shows " .. describe (p, shown) end
        return true
    end)

    closeSession ()
end

-- Save, close and reopen: every parameter (as the host shows it and as the plug-in saves it again),
-- the program and the sound come back. `setup` sets the session up and returns what the plug-in must
-- hold before it is saved (a program and some values).
local function reopenCheck (name, setup)
    check (name, function ()
        local dir = name:gsub (" ", "-")
        local ok, err = newSession (dir)
        if not ok then return false, err end
        local expected = setup ()
        local sound = { level () }
        local shown = hostValues ()
        local state, serr = savedState (dir)
        if not state then return false, serr end
        local d = differences (expected.values, state.values)
        if d ~= "" or (expected.program and state.program ~= expected.program) then
            return false, "before saving, the plug-in holds program " .. tostring (state.program) .. " " .. d
        end
        local enabled = insert:enabled ()
        ok, err = reopen (dir)
        if not ok then return false, err end
        -- The host's view first: Ardour hands its own values to the plug-in when they are read, as
        -- its parameter view does all the time.
        local problems = {}
        local shownAfter = hostValues ()
        if isVst3 then
            d = differences (shown, shownAfter)
            if d ~= "" then problems[#problems + 1] = "the host shows " .. d end
        end
        local soundAfter = { level () }
        if not sameLevel (sound, soundAfter) then
            problems[#problems + 1] = "sound " .. levelText (soundAfter) .. " (was " .. levelText (sound) .. ")"
        end
        if insert:enabled () ~= enabled then problems[#problems + 1] = "the insert's bypass changed" end
        local after, aerr = savedState (dir)
        if not after then return false, aerr end
        if after.program ~= state.program then
            problems[#problems + 1] = "program " .. tostring (after.program) .. " (was " .. tostring (state.program) .. ")"
        end
        d = differences (state.values, after.values)
        if d ~= "" then problems[#problems + 1] = "the plug-in holds " .. d end
        closeSession ()
        if #problems > 0 then return false, table.concat (problems, "; ") end
        return true, "sound " .. levelText (soundAfter) .. " as before"
    end)
    closeSession ()
end

local edited = { mode = 1, brightness = 0.8, warmth = 0.1, depth = 0.6, mix = 0.7, outputGain = -9 }

local function edit ()
    for _, p in ipairs (parameters) do
        if edited[p.id] then setParameter (p.id, edited[p.id]) end
    end
end

-- The preset's values with Output at -9 dB.
local presetEdited = {}
for id, v in pairs (phoneSpeakerMaster.values) do presetEdited[id] = v end
presetEdited.outputGain = -9

local parts = {
    basics = runBasics,

    reopen = function ()
        reopenCheck ("reopen", function ()
            edit ()
            return { values = edited }
        end)
    end,

    ["reopen-after-preset"] = function ()
        reopenCheck ("reopen after preset", function ()
            local plugin = insert:plugin (0)
            plugin:load_preset (plugin:preset_by_label ("Phone Speaker Master"))
            level () -- the recall reaches the host with the next blocks
            setParameter ("outputGain", -9)
            return { program = phoneSpeakerMaster.program, values = presetEdited }
        end)
    end,

    ["reopen-bypass"] = function ()
        reopenCheck ("reopen with bypass and phone check", function ()
            edit ()
            setParameter ("phoneCheck", 1)
            level ()
            insert:enable (false) -- Ardour's bypass drives the plug-in's own
            local values = { phoneCheck = 1, bypass = 1 }
            for id, v in pairs (edited) do values[id] = v end
            return { values = values }
        end)
    end,
}

if not parts[part] then
    print ("FAIL ardour " .. fmt .. " " .. tostring (part) .. ": no such part of the checks")
else
    parts[part] ()
end
